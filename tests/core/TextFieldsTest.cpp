/*
 * Checks that Windows-1252 text survives conversion to UTF-8 and back, and that text outside that
 * code page or malformed as UTF-8 yields nullopt.
 */
#include <gtest/gtest.h>

#include "core/TextFields.h"

namespace vorn {
namespace {

TEST(TextFieldsTest, Cp1252RoundTripsThroughUtf8) {
  struct Case {
    std::string Cp1252, Utf8;
  };
  for (const Case& c : {Case{"plain", "plain"}, Case{"M\xfcller", "M\u00fcller"}, Case{"\x80 5", "\u20ac 5"},
                        Case{"\x93quoted\x94", "\u201cquoted\u201d"}, Case{"\x81", "\u0081"}}) {
    EXPECT_EQ(Cp1252ToUtf8(c.Cp1252), c.Utf8);
    EXPECT_EQ(Utf8ToCp1252(c.Utf8), c.Cp1252);
  }
}

TEST(TextFieldsTest, TextOutsideTheCodePageIsRefused) {
  EXPECT_EQ(Utf8ToCp1252("\u4e2d"), std::nullopt);            // CJK
  EXPECT_EQ(Utf8ToCp1252("\xf0\x9f\x98\x80"), std::nullopt);  // emoji
  EXPECT_EQ(Utf8ToCp1252("\xc3"), std::nullopt);              // cut sequence
  EXPECT_EQ(Utf8ToCp1252("\xc0\xaf"), std::nullopt);          // overlong
}

TEST(TextFieldsTest, EveryByteDecodesAndEncodesBack) {
  // Running through single bytes 1 to 255 also covers those without a printable character, such as
  // 0x81, which must come back unchanged through U+0081.
  for (int b = 1; b < 256; ++b) {
    std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(byte)), byte) << b;
  }
}

}  // namespace
}  // namespace vorn
