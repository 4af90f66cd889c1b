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

// A cell a spreadsheet would run, or read as the start of a formula, gets a
// ' in front; a sign further in, or a blank alone, leaves the text as it is.
TEST(FormatTest, TextASpreadsheetWouldRunIsMarked) {
  const struct {
    const char* Text;
    bool Marked;
  } cases[] = {
      {"=1+1", true},      {"+1", true},
      {"-2", true},        {"@SUM(A1)", true},
      {" =1+1", true},     {"\t+1", true},
      {"\u00a0-2", true},  {" \u00a0\t @A1", true},
      {"\nx", true},       {"\n=1+1", true},
      {"\rx", true},       {"|cmd", true},
      {"\uff1d1+1", true}, {"\uff0b1", true},
      {"\uff0d2", true},   {"\uff20SUM(A1)", true},
      {" \uff1d1", true},  {"\u00a0\uff20A1", true},
      {"", false},         {" ", false},
      {"\u00a0", false},   {"Smith-Jones", false},
      {"a=b", false},      {" x=1", false},
      {"x\n=1", false},    {"x|y", false},
      {"\u00e9=1", false}, {"\uff21", false},
      {"1.5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(SpreadsheetSafe(c.Text), (c.Marked ? "'" : "") + std::string(c.Text));
  }
}

TEST(FormatTest, JsonEscapesControlsAndQuotes) {
  EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
}

}  // namespace
}  // namespace vorn
