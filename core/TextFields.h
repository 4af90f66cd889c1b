// Fixed-width, zero-terminated single-byte text fields of the record, and
// their Windows-1252 encoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// The bytes of a field up to its first zero, never past its width.
std::string ReadTextBytes(const char* field, std::size_t width);

// Copies at most width-1 bytes and a zero; the bytes after the zero keep
// what they held.
void WriteTextBytes(char* field, std::size_t width, std::string_view bytes);

template <std::size_t N>
std::string ReadTextField(const char (&field)[N]) {
  return ReadTextBytes(field, N);
}

template <std::size_t N>
void WriteTextField(char (&field)[N], std::string_view bytes) {
  WriteTextBytes(field, N, bytes);
}

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined
// map to the C1 controls of the same number, as Windows itself does.
std::string Cp1252ToUtf8(std::string_view bytes);

// The text of a field as UTF-8, for showing it.
template <std::size_t N>
std::string ReadTextFieldUtf8(const char (&field)[N]) {
  return Cp1252ToUtf8(ReadTextBytes(field, N));
}

// UTF-8 to Windows-1252; nullopt when a character has no Windows-1252 byte
// or the input is not valid UTF-8.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

bool IsValidUtf8(std::string_view bytes);

// Decodes the UTF-8 sequence at `pos` and moves `pos` past it; nullopt (and
// `pos` unmoved) when it is malformed.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& pos);

// Length of the valid UTF-8 sequence that `bytes` starts with; 0 when it
// does not start with one.
std::size_t Utf8SequenceLength(std::string_view bytes);

// The bytes with each one that is not part of valid UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view bytes);

// One Unicode code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// The Windows-1252 byte of one Unicode code point, if it has one.
std::optional<char> CodePointToCp1252(char32_t codePoint);
char32_t Cp1252ToCodePoint(unsigned char byte);

}  // namespace vorn
