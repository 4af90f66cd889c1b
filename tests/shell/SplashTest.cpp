#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "shell/Splash.h"

namespace vorn {
namespace {

TEST(SplashTest, StandsFramelessOnTopUntilItsTimerEnds) {
  fmSplashScreen = new TfmSplashScreen();
  QPointer<TfmSplashScreen> splash = fmSplashScreen;
  splash->show();
  EXPECT_EQ(splash->size(), QSize(278, 144));
  EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(splash->findChild<QLabel*>("TitleLabel")->text(), "VORN");
  auto* timer = splash->findChild<QTimer*>("Timer1");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 1500);
  EXPECT_TRUE(timer->isActive());

  // Driven rather than waited for: the timer runs out at once, but until the
  // event loop runs, the splash stays however long start-up takes.
  // The sleep only lets the timer's time pass without events; how long the
  // event loop then needs is not fixed, so its result is polled for.
  timer->start(0);
  QTest::qSleep(20);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 5000));  // closed and deleted by its timer event
  EXPECT_EQ(fmSplashScreen, nullptr);
}

}  // namespace
}  // namespace vorn
