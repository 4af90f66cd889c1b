// The canvas's check of itself: on this Qt and FreeType its probes agree, and
// a stored ink broken on purpose, as a change in Qt or FreeType would break
// it, makes every canvas draw directly, with one line saying which kind.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/CanvasSelfCheck.h"
#include "platform/FirstPaintExit.h"
#include "platform/QtCanvas.h"

namespace vorn {
namespace {

using TInkKind = QtCanvas::TInkKind;

class CanvasSelfCheckTest : public ::testing::Test {
 protected:
  void TearDown() override {
    QtCanvas::BreakStoredInkForTesting(TInkKind::None);
    QtCanvas::SetDrawsDirectlyForTesting(std::nullopt);
  }
};

TEST_F(CanvasSelfCheckTest, EveryKindOfStoredInkDrawsAsDirectDrawingHere) {
  EXPECT_EQ(StoredInkDifference(), std::nullopt);
}

TEST_F(CanvasSelfCheckTest, ABrokenKindOfInkIsNamed) {
  const std::pair<TInkKind, std::string> cases[] = {
      {TInkKind::Text, "text"},
      {TInkKind::LargeText, "large text"},
      {TInkKind::Shape, "shapes"},
      {TInkKind::OverKnownColour, "text over a colour"},
      {TInkKind::StreamedFill, "text over a colour"},  // the first probe with a large fill
  };
  for (const auto& [kind, name] : cases) {
    QtCanvas::BreakStoredInkForTesting(kind);
    EXPECT_EQ(StoredInkDifference(), name) << static_cast<int>(kind);
  }
}

// A text drawn as the charts draw it, the canvas choosing how.
QImage ChartText() {
  QImage image(120, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QtCanvas canvas(painter);
  canvas.SetBrushStyle(TBrushStyle::bsClear);
  canvas.SetFont("Arial", 9, false);
  canvas.TextOut(2, 2, "Wxyz 4.0");
  return image;
}

TEST_F(CanvasSelfCheckTest, OnADifferenceEveryCanvasDrawsDirectlyAndOneLineSaysWhy) {
  QtCanvas::SetDrawsDirectlyForTesting(true);
  const QImage direct = ChartText();
  QtCanvas::SetDrawsDirectlyForTesting(std::nullopt);
  QtCanvas::BreakStoredInkForTesting(TInkKind::Text);
  ASSERT_NE(ChartText(), direct);  // the broken ink shows
  std::vector<std::string> lines;
  EXPECT_FALSE(CheckStoredInk([&](const std::string& line) { lines.push_back(line); }));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("stored text drew other pixels"), std::string::npos) << lines[0];
  EXPECT_TRUE(QtCanvas::DrawsDirectly());
  EXPECT_EQ(ChartText(), direct);
}

TEST_F(CanvasSelfCheckTest, AgreeingInkIsKeptAndSaysNothing) {
  std::vector<std::string> lines;
  EXPECT_TRUE(CheckStoredInk([&](const std::string& line) { lines.push_back(line); }));
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(QtCanvas::DrawsDirectly());
}

// The program's way: queued after the window's first paint, never before it,
// and after what the start opens then.
TEST_F(CanvasSelfCheckTest, TheProgramChecksOnceTheWindowHasFirstPainted) {
  QtCanvas::BreakStoredInkForTesting(TInkKind::Shape);
  QWidget window;
  window.resize(200, 100);
  CheckStoredInkAfterFirstPaint(&window);
  QCoreApplication::processEvents();
  EXPECT_FALSE(QtCanvas::DrawsDirectly()) << "checked before the window painted";
  std::optional<bool> checkedBeforeTheStartWork;
  AfterFirstPaint(
      &window, [&] { checkedBeforeTheStartWork = QtCanvas::DrawsDirectly(); }, TAfterPaint::StartWork);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(QTest::qWaitFor([] { return QtCanvas::DrawsDirectly(); }, 5000));
  EXPECT_EQ(checkedBeforeTheStartWork, false) << "the start's work waited for the check";
}

// What waits for the first paint runs in its turn, whatever order it was
// arranged in: the user never waits for a check.
TEST(AfterFirstPaintTest, EachWorkRunsInItsTurnOnceTheWindowHasPainted) {
  QWidget window;
  window.resize(200, 100);
  std::vector<std::string> ran;
  AfterFirstPaint(
      &window, [&] { ran.push_back("check"); }, TAfterPaint::SelfCheck);
  AfterFirstPaint(
      &window, [&] { ran.push_back("forms"); }, TAfterPaint::StartWork);
  AfterFirstPaint(
      &window, [&] { ran.push_back("exit"); }, TAfterPaint::MeasuredExit);
  AfterFirstPaint(
      &window, [&] { ran.push_back("files"); }, TAfterPaint::StartWork);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran.empty()) << "ran before the window painted";
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 4; }, 5000));
  EXPECT_EQ(ran, (std::vector<std::string>{"exit", "forms", "files", "check"}));
  window.update();
  QTest::qWait(50);
  EXPECT_EQ(ran.size(), 4u) << "ran again on a later paint";
}

}  // namespace
}  // namespace vorn
