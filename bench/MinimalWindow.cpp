// The yardstick for VORN's start-up: a minimal Qt Widgets program that shows
// one maximised window, quitting after its first paint like VORN does when
// VORN_QUIT_AFTER_FIRST_PAINT is set.
#include <QApplication>
#include <QMainWindow>

#include "platform/FirstPaintExit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  vorn::QuitAfterFirstPaintIfAsked(&window);
  window.showMaximized();
  return QApplication::exec();
}
