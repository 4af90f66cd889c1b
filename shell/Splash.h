// Splash: TfmSplashScreen, the splash screen that stands while the program
// starts.
#pragma once

#include <QTimer>
#include <QWidget>

namespace vorn {

class TfmSplashScreen : public QWidget {
 public:
  TfmSplashScreen();

  // The splash ends on the timer's first event; since timer events come only
  // from the running event loop, that is 1500 ms after creation or once the
  // main window is up, whichever is later.
  void Timer1Timer();
  // Over the middle of the main window until it ends, also on a desktop that
  // ignores the stay-on-top hint.
  void StandOver(QWidget* mainWindow);

 private:
  QTimer Timer1;
};

extern TfmSplashScreen* fmSplashScreen;

}  // namespace vorn
