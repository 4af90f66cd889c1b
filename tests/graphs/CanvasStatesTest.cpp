// The canvas's stored ink against drawing everything straight with the
// painter, in seeded random states of the graph page: patients and
// comparison files of random names and answers, both views, both chart
// styles, work areas up to full HD, at several pixel ratios. Both ways paint
// in this process, one after the other: every text stays within the glyph
// cache's size there, so that what FreeType drew before changes no pixel
// (DirectCanvasTest covers the larger sizes, each paint in a process of its own).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "app/AppState.h"
#include "core/Clock.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "graphs/GrphData.h"
#include "platform/QtCanvas.h"
#include "platform/WorkArea.h"
#include "tests/support/ClinicFixture.h"

namespace vorn {
namespace {

// A plain generator whose draws are the same with every standard library.
struct TDraw {
  std::mt19937 Engine;
  int Below(int n) { return static_cast<int>(Engine() % static_cast<unsigned>(n)); }
  std::string Text(const std::string& from, int minLength, int maxLength) {
    std::string text;
    for (int n = minLength + Below(maxLength - minLength + 1); n > 0; --n) text += from[Below(int(from.size()))];
    return text;
  }
};

// Answers A to G, now and then one left blank.
std::string Answers(TDraw& draw) {
  std::string answers;
  for (int i = 0; i < ItemCount; ++i) answers += draw.Below(8) == 0 ? ' ' : char('A' + draw.Below(7));
  return answers;
}

// Wide and narrow letters, digits and the signs file names have.
const std::string NameLetters = "WXYZwxyzMmIil1 ABCabc0-_.";

struct TState {
  QSize WorkArea;
  qreal Ratio = 1;
  bool Items = false;
  bool HighContrast = false;

  std::string Describe() const {
    return std::to_string(WorkArea.width()) + "x" + std::to_string(WorkArea.height()) + " ratio " +
           QString::number(Ratio).toStdString() + (Items ? " items" : " scores") +
           (HighContrast ? " high-contrast" : "");
  }
};

// The program's record and comparisons for one state, and how it is shown.
TState RandomState(TDraw& draw) {
  static const qreal ratios[] = {1, 1, 1, 1.25, 1.5, 2};
  TState state;
  state.Ratio = ratios[draw.Below(6)];
  // Device pixels up to full HD: every text within the glyph cache's size.
  const int widest = int(1920 / state.Ratio);
  state.WorkArea = QSize(640 + draw.Below(widest - 640 + 1), 480 + draw.Below(int(1200 / state.Ratio) - 480 + 1));
  state.Items = draw.Below(2) == 1;
  state.HighContrast = draw.Below(4) == 0;
  ClientRecord = test::AnsweredRecord(draw.Text(NameLetters, 1, 20).c_str(), Answers(draw).c_str(), draw.Below(2));
  WriteTextField(ClientRecord.TestDate, draw.Text("0123456789/", 0, 10));
  CurrentFileName = QString::fromStdString(draw.Text(NameLetters, 1, 16) + ".VRN");
  ComparisonStore.Clear();
  for (int n = draw.Below(5); n > 0; --n) {  // a fourth replaces the oldest
    TClientRecord other = test::AnsweredRecord("Other", Answers(draw).c_str(), draw.Below(2));
    WriteTextField(other.TestDate, draw.Text("0123456789/", 0, 10));
    other.HearsWell = draw.Below(2);
    ComparisonStore.Take(SummaryOf(draw.Text(NameLetters, 1, 16) + ".VRN", other));
  }
  return state;
}

QImage Paint(TfmGraphData& page, const TState& state, bool direct) {
  QtCanvas::SetDrawsDirectlyForTesting(direct);
  const int w = state.WorkArea.width() - 114;
  const int h = state.WorkArea.height() - 100;
  QImage image(QSize(w, h) * state.Ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(state.Ratio);
  image.fill(QColor(1, 2, 3));  // the paint box is opaque: every pixel must be painted
  QPainter painter(&image);
  TCanvasState canvasState;
  page.PaintView(painter, w, h, canvasState);
  return image;
}

// The first pixel where the two differ, as "x,y: stored #rrggbb, direct #rrggbb".
std::string FirstDifference(const QImage& stored, const QImage& direct) {
  if (stored.size() != direct.size()) return "sizes differ";
  for (int y = 0; y < stored.height(); ++y) {
    for (int x = 0; x < stored.width(); ++x) {
      const QRgb s = stored.pixel(x, y), d = direct.pixel(x, y);
      if ((s & 0xFFFFFF) == (d & 0xFFFFFF)) continue;
      return std::to_string(x) + "," + std::to_string(y) + ": stored " + QColor(s).name().toStdString() + ", direct " +
             QColor(d).name().toStdString();
    }
  }
  return {};
}

TEST(CanvasStatesTest, StoredInkPaintsAsDirectDrawingInRandomStates) {
  constexpr int States = 400;
  // Within the test's time limit on a loaded machine or a sanitizer build.
  const auto budget = std::chrono::seconds(80);
  const auto start = std::chrono::steady_clock::now();
  SetTodayForTesting(CivilDate{2026, 3, 5});
  InitItemTable();
  TfmGraphData page(nullptr);
  TDraw draw{std::mt19937(20261231)};
  int painted = 0, differing = 0;
  for (; painted < States && std::chrono::steady_clock::now() - start < budget; ++painted) {
    const TState state = RandomState(draw);
    SetWorkAreaForTesting(QRect(QPoint(), state.WorkArea));
    HighContrastCharts = state.HighContrast;
    page.ShowItems = state.Items ? 1 : 0;
    const QImage stored = Paint(page, state, false);
    const QImage direct = Paint(page, state, true);
    const std::string difference = FirstDifference(stored, direct);
    // The first state that differs says where; the count, how often.
    if (!difference.empty() && differing++ == 0) {
      ADD_FAILURE() << "state " << painted << ": " << state.Describe() << ", patient file "
                    << CurrentFileName.toStdString() << ": " << difference;
    }
  }
  EXPECT_EQ(differing, 0) << "of " << painted << " states";
  QtCanvas::SetDrawsDirectlyForTesting(std::nullopt);
  HighContrastCharts = false;
  // A slow machine paints fewer states; too few would prove little.
  EXPECT_GE(painted, 100);
}

}  // namespace
}  // namespace vorn
