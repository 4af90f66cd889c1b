// At every scale factor a clinic may set (QT_SCALE_FACTOR, or QT_FONT_DPI,
// which Qt turns into a device pixel ratio), the letters of every page, the
// graph page's charts and the patient page's messages are at least as large
// on the screen as without one, and on a full HD screen every control still
// shows whole. The pages are measured by vorn_text_sizes, run once with no
// factor and once at each.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TTextSizes {
  double Ratio = 0;
  std::map<std::string, double> Sizes;  // device pixels, by screen, page and text
  std::vector<std::string> Clipped;
};

// The screens measured, in device pixels; on the first two, a factor of 2
// leaves a work area smaller than any the pages were made for.
constexpr const char* Screens = "1024x768 1366x768 1920x1080";
constexpr const char* FullHd = "1920x1080 ";

TTextSizes MeasureTextSizes(const std::string& factor) {
  const std::string command = "env -u QT_SCALE_FACTOR -u QT_FONT_DPI -u QT_SCREEN_SCALE_FACTORS " + factor + " '" +
                              VORN_TEXT_SIZES_PATH + "' " + Screens;
  TTextSizes measured;
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return measured;
  char line[4096];
  while (std::fgets(line, sizeof line, out)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "ratio") words >> measured.Ratio;
    if (kind == "size") {
      std::string screen, text;
      double pixels = 0;
      words >> screen >> text >> pixels;
      measured.Sizes[screen + " " + text] = pixels;
    }
    if (kind == "clipped") {
      std::string what;
      std::getline(words >> std::ws, what);
      measured.Clipped.push_back(what);
    }
  }
  EXPECT_EQ(::pclose(out), 0) << "vorn_text_sizes " << factor;
  return measured;
}

const TTextSizes& WithoutAFactor() {
  static const TTextSizes sizes = MeasureTextSizes("");
  return sizes;
}

struct TFactor {
  const char* Name;
  const char* Environment;
  double Ratio;  // what Qt makes of it
};

void PrintTo(const TFactor& factor, std::ostream* out) {
  *out << factor.Environment;
}

class LargeTextTest : public ::testing::TestWithParam<TFactor> {};

TEST_P(LargeTextTest, NoTextIsSmallerOnTheScreenThanWithoutTheFactor) {
  const TTextSizes& plain = WithoutAFactor();
  const TTextSizes scaled = MeasureTextSizes(GetParam().Environment);
  ASSERT_EQ(plain.Ratio, 1);
  ASSERT_EQ(scaled.Ratio, GetParam().Ratio) << "Qt did not take " << GetParam().Environment;
  ASSERT_GT(plain.Sizes.size(), 500u);  // every page's controls, and both charts
  for (const auto& [text, pixels] : plain.Sizes) {
    const auto found = scaled.Sizes.find(text);
    if (found == scaled.Sizes.end()) {
      ADD_FAILURE() << text << " is not shown at " << GetParam().Environment;
      continue;
    }
    EXPECT_GE(found->second, pixels) << text << " at " << GetParam().Environment;
  }
}

// Letters as large as without the factor, in a work area smaller in the
// program's pixels, must still fit their controls.
TEST_P(LargeTextTest, EveryControlShowsWholeOnAFullHdScreen) {
  for (const std::string& clipped : MeasureTextSizes(GetParam().Environment).Clipped)
    if (clipped.starts_with(FullHd)) ADD_FAILURE() << clipped;
}

INSTANTIATE_TEST_SUITE_P(Factors, LargeTextTest,
                         ::testing::Values(TFactor{"Scale125", "QT_SCALE_FACTOR=1.25", 1.25},
                                           TFactor{"Scale150", "QT_SCALE_FACTOR=1.5", 1.5},
                                           TFactor{"Scale200", "QT_SCALE_FACTOR=2", 2},
                                           TFactor{"FontDpi120", "QT_FONT_DPI=120", 1.25},
                                           TFactor{"FontDpi144", "QT_FONT_DPI=144", 1.5},
                                           TFactor{"FontDpi192", "QT_FONT_DPI=192", 2}),
                         [](const ::testing::TestParamInfo<TFactor>& info) { return std::string(info.param.Name); });

}  // namespace
