/*
 * Turns floats, texts, raw bytes and paths into the strings the tool writes as CSV, JSON and
 * messages. Each function returns a new string and they share no state. A text that needs both the
 * spreadsheet mark and CSV quoting must take the mark first: CsvField makes =1,2 into "=1,2" in
 * quotes, and SpreadsheetSafe would then see a quote in front and no sign.
 */
#include "cli/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/TextFields.h"

namespace vorn {

std::string FormatReal(float value) {
  char buffer[32];
  // to_chars writes no ending zero, so the length comes from result.ptr. The longest float, such
  // as -1.1754944e-38, is far shorter than 32 characters.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  // A quote inside the text is doubled: a"b becomes "a""b".
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

namespace {

// The blanks a spreadsheet passes over before it looks for a formula's sign.
std::string_view WithoutLeadingBlanks(std::string_view text) {
  // Two bytes in UTF-8, so it is cut off by its size and not as one character.
  constexpr std::string_view NoBreakSpace = "\u00a0";
  for (;;) {
    if (text.starts_with(' ') || text.starts_with('\t'))
      text.remove_prefix(1);
    else if (text.starts_with(NoBreakSpace))
      text.remove_prefix(NoBreakSpace.size());
    else
      return text;
  }
}

// Spreadsheets that take full-width input treat the full-width signs as the
// ASCII ones.
bool StartsWithFormulaSign(std::string_view text) {
  static constexpr std::string_view Signs[] = {"=", "+", "-", "@", "\uff1d", "\uff0b", "\uff0d", "\uff20"};
  for (std::string_view sign : Signs)
    if (text.starts_with(sign)) return true;
  return false;
}

// A leading line break lets a formula hide on the cell's next line; | is the
// sign of a DDE command, which some spreadsheets run without an =.
bool StartsWithTabBreakOrPipe(std::string_view text) {
  return !text.empty() && std::string_view("\t\r\n|").find(text.front()) != std::string_view::npos;
}

}  // namespace

std::string SpreadsheetSafe(std::string_view text) {
  if (StartsWithTabBreakOrPipe(text) || StartsWithFormulaSign(WithoutLeadingBlanks(text)))
    return "'" + std::string(text);
  return std::string(text);
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    // Where char is signed, a byte from 0x80 up is negative; compared as such with 0x20, every
    // non-ASCII letter would be escaped.
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + '"';
}

std::string JsonReal(float value) {
  return std::isfinite(value) ? FormatReal(value) : "null";
}

std::string HexDigits(std::string_view bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    // High half first: the byte 0xA7 gives "a7".
    hex += Digits[byte >> 4];
    hex += Digits[byte & 15];
  }
  return hex;
}

std::string MessagePath(std::string_view path) {
  std::string out;
  for (std::size_t pos = 0; pos < path.size();) {
    std::size_t length = Utf8SequenceLength(path.substr(pos));
    auto byte = static_cast<unsigned char>(path[pos]);
    // Whole sequences pass unchanged. A length of 0 falls through to the escape, which takes one
    // byte, so the loop moves on even in broken text.
    if (length > 1 || (length == 1 && byte >= 0x20 && byte != 0x7f)) {
      out.append(path.substr(pos, length));
      pos += length;
      continue;
    }
    char escape[8];
    if (byte == '\n' || byte == '\t' || byte == '\r') {
      std::snprintf(escape, sizeof escape, "\\%c", byte == '\n' ? 'n' : byte == '\t' ? 't' : 'r');
    } else {
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    }
    out += escape;
    ++pos;
  }
  return out;
}

}  // namespace vorn
