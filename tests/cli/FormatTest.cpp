#include <gtest/gtest.h>

#include <limits>

#include "cli/Format.h"

namespace vorn {
namespace {

TEST(FormatTest, RealsAreTheShortestFormThatReadsBack) {
  EXPECT_EQ(FormatReal(4.0f), "4");
  EXPECT_EQ(FormatReal(11.0f / 6.0f), "1.8333334");
  EXPECT_EQ(FormatReal(0.1f), "0.1");
  EXPECT_EQ(FormatReal(-0.0f), "-0");
  EXPECT_EQ(FormatReal(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_EQ(JsonReal(std::numeric_limits<float>::quiet_NaN()), "null");
}

TEST(FormatTest, CsvQuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(CsvField("plain text"), "plain text");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("two\r\nlines"), "\"two\r\nlines\"");
}

TEST(FormatTest, JsonEscapesControlsAndQuotes) {
  EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
}

}  // namespace
}  // namespace vorn
