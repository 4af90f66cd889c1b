// The yardstick for VORN's start-up: a minimal Qt Widgets program that shows
// one maximised window, ending after its first paint like VORN does when
// VORN_QUIT_AFTER_FIRST_PAINT is set. With --text the window shows one line of
// text, which makes Qt load its font database as every program with text must.
// The window covers the work area from its first paint, as VORN's does: without
// a window manager to maximise it, it would first paint at its own small size.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <cstring>

#include "platform/FirstPaintExit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) window.setCentralWidget(new QLabel("VORN", &window));
  vorn::QuitAfterFirstPaintIfAsked(&window);
  window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  window.showMaximized();
  return QApplication::exec();
}
