// Text forms of record values for the command-line tool's CSV and JSON.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// Shortest decimal that reads back to the same float ("4", "1.8333334");
// "nan", "inf" and "-inf" for the values a damaged file may hold.
std::string FormatReal(float value);

// A CSV field, quoted as RFC 4180 asks when it holds a comma, quote or line break.
std::string CsvField(std::string_view text);

// Text that a spreadsheet would run as a formula behind a ' that makes it
// plain text, as OWASP advises for CSV files; other text as it stands. Such
// text begins with a tab, a line break or |, or its first character after
// spaces, tabs and no-break spaces is = + - @ or the full-width form of one.
// Only for text from outside: the numbers the tool writes stay numbers.
std::string SpreadsheetSafe(std::string_view text);

// A JSON string literal with quotes, escaping what JSON requires.
std::string JsonString(std::string_view utf8);

// A JSON number for a real; null where JSON has no number for it.
std::string JsonReal(float value);

// Two lower-case hex digits per byte.
std::string HexDigits(std::string_view bytes);

// A path for a one-line message: line breaks and other control characters,
// and bytes that are not UTF-8, written as C escapes ("\n", "\xff").
std::string MessagePath(std::string_view path);

}  // namespace vorn
