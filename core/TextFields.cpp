/*
 * Converts text between fixed-width byte fields, Windows-1252 and UTF-8. NextCodePoint is the one
 * UTF-8 decoder: the validity check, the repair in ValidUtf8 and the conversion in Utf8ToCp1252
 * step through their input with it, so they agree on what is malformed. AppendUtf8 is the matching
 * encoder. Reading and writing a field work on bare bytes and know no encoding.
 */
#include "core/TextFields.h"

#include <algorithm>
#include <cstring>

namespace vorn {
namespace {

// Code points of the bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char32_t HighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// The caller must pass a pos inside s: the lead byte is read before any check.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& pos) {
  auto lead = static_cast<unsigned char>(s[pos]);
  int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || pos + extra >= s.size()) return std::nullopt;
  // Drops the length bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
  // 0x07 for four.
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    auto next = static_cast<unsigned char>(s[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  // Refuses a sequence longer than its value needs: C0 80 decodes to 0, below the 0x80 that two
  // bytes must reach. Surrogates and values past 0x10FFFF are refused too.
  static constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < Smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  pos += extra + 1;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t Utf8SequenceLength(std::string_view bytes) {
  std::size_t pos = 0;
  return !bytes.empty() && NextCodePoint(bytes, pos) ? pos : 0;
}

// A malformed sequence costs one byte, then decoding starts again at the next: E2 82 41 becomes
// two U+FFFD and an A.
std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t length = Utf8SequenceLength(bytes.substr(pos));
    if (length > 0) {
      out.append(bytes.substr(pos, length));
      pos += length;
    } else {
      AppendUtf8(out, 0xFFFD);
      ++pos;
    }
  }
  return out;
}

std::string ReadTextBytes(const char* field, std::size_t width) {
  const void* zero = std::memchr(field, 0, width);
  // A field filled to its last byte has no zero; its whole width is then the text.
  std::size_t length = zero ? static_cast<const char*>(zero) - field : width;
  return std::string(field, length);
}

void WriteTextBytes(char* field, std::size_t width, std::string_view bytes) {
  // Without this, width - 1 would wrap round to a huge length.
  if (width == 0) return;
  std::size_t length = std::min(bytes.size(), width - 1);
  std::memcpy(field, bytes.data(), length);
  field[length] = 0;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();)
    if (!NextCodePoint(bytes, pos)) return false;
  return true;
}

char32_t Cp1252ToCodePoint(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? HighControls[byte - 0x80] : byte;
}

// A code point from U+0080 to U+009F has a byte only if the table holds it: U+0081 gives 0x81, but
// U+0080 gives nothing, since byte 0x80 is the euro sign.
std::optional<char> CodePointToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (HighControls[i] == cp) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

// One character that cannot be converted fails the whole text, so a caller never gets part of it.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    auto cp = NextCodePoint(utf8, pos);
    if (!cp) return std::nullopt;
    auto byte = CodePointToCp1252(*cp);
    if (!byte) return std::nullopt;
    out += *byte;
  }
  return out;
}

}  // namespace vorn
