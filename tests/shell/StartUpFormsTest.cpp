// The forms that the main window's first paint does not need are made just
// after it, or at once when the user acts first.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <vector>

#include "app/Pictures.h"
#include "entry/ClntEdit.h"
#include "entry/Page1.h"
#include "entry/QEntry1.h"
#include "graphs/GrphData.h"
#include "report/ScorRept.h"
#include "shell/About.h"
#include "shell/Forms.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"

namespace vorn::test {
namespace {

bool LaterFormsMade() {
  return fmAboutScreen && fmBatchEntry && fmClientEdit && fmGraphData && fmPrintReport;
}

bool NoLaterFormMade() {
  return !fmAboutScreen && !fmBatchEntry && !fmClientEdit && !fmGraphData && !fmPrintReport;
}

// Made by the paint alone: the time a window that never paints waits is out of reach.
TEST_F(ShellTest, TheOtherFormsAreMadeJustAfterTheFirstPaint) {
  CreateFormsForStartUp(std::chrono::hours(1));
  fmWinMain->show();
  EXPECT_TRUE(NoLaterFormMade());
  EXPECT_TRUE(fmClientInfo->Showing());
  ASSERT_TRUE(QTest::qWaitFor(LaterFormsMade, 5000));
  EXPECT_TRUE(fmClientInfo->Showing());
  EXPECT_FALSE(fmBatchEntry->Showing() || fmClientEdit->Showing() || fmGraphData->Showing());
  EXPECT_EQ(fmGraphData->parentWidget(), fmWinMain->PageArea());
}

TEST_F(ShellTest, AUserActionBeforeTheFirstPaintFindsEveryForm) {
  CreateFormsForStartUp();
  fmWinMain->show();
  ASSERT_TRUE(NoLaterFormMade());
  QTest::mouseClick(fmWinMain->findChild<QToolButton*>("DataEntryButton"), Qt::LeftButton);
  ASSERT_TRUE(LaterFormsMade());
  EXPECT_TRUE(fmBatchEntry->Showing());
  EXPECT_FALSE(fmClientInfo->Showing());
}

TEST_F(ShellTest, AKeyBeforeTheFirstPaintFindsEveryForm) {
  CreateFormsForStartUp();
  fmWinMain->show();
  QTest::keyClick(fmClientInfo->findChild<QWidget*>("EditLastName"), Qt::Key_A);
  EXPECT_TRUE(LaterFormsMade());
}

// A window that never paints (shown on another workspace, say) leaves no
// form missing for long, and a logout before the first paint finds them all.
TEST_F(ShellTest, WithoutAPaintTheFormsAreMadeAllTheSame) {
  CreateFormsForStartUp();
  ASSERT_TRUE(NoLaterFormMade());
  EXPECT_TRUE(fmWinMain->CommitData());  // nothing to save: nothing asked
  EXPECT_TRUE(LaterFormsMade());
  EXPECT_TRUE(Script->Asked.empty());
  DestroyForms();

  CreateFormsForStartUp();
  ASSERT_TRUE(NoLaterFormMade());
  EXPECT_TRUE(QTest::qWaitFor(LaterFormsMade, 5000));
}

// The pictures drawn on a thread of their own at start are those drawn on the spot.
TEST(StartPicturesTest, DrawnAheadTheyAreTheSamePictures) {
  auto pictures = [] {
    std::vector<QImage> all;
    for (int i = 0; i < 8; ++i) {
      const QIcon icon = ToolIcon(static_cast<TToolPicture>(i));
      all.push_back(icon.pixmap(16, 16, QIcon::Normal).toImage());
      all.push_back(icon.pixmap(16, 16, QIcon::Disabled).toImage());
    }
    const QIcon window = ApplicationIcon();
    for (int size : {16, 32, 48, 64}) all.push_back(window.pixmap(size, size).toImage());
    return all;
  };
  const std::vector<QImage> onTheSpot = pictures();
  const TStartPicturesAhead ahead;
  EXPECT_EQ(pictures(), onTheSpot);
}

}  // namespace
}  // namespace vorn::test
