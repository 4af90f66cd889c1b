// The yardstick for VORN's start-up and memory: a minimal Qt Widgets program
// that shows one maximised window, ending after its first paint like VORN does
// when VORN_QUIT_AFTER_FIRST_PAINT is set. With --text the window shows one
// line of text, which makes Qt load its font database as every program with
// text must. The window covers the work area from its first paint, as VORN's
// does: without a window manager to maximise it, it would first paint at its
// own small size.
//
// With --file-dialog FOLDER it then, three seconds after it started, opens
// VORN's own open-file dialog (Qt's dialog, as the graph page's Import button
// opens it) in FOLDER three times, each closed a second after it opened, and
// writes "dialogs shown" on its standard output: what such a window costs in
// memory once it has used the file dialog, beside what VORN costs after
// importing three files.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "platform/Dialogs.h"
#include "platform/FirstPaintExit.h"

namespace {

void ShowFileDialogThreeTimes(const QString& folder) {
  for (int time = 0; time < 3; ++time) {
    QTimer::singleShot(1000, [] {
      if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    vorn::FileDialogRequest request;
    request.Title = "Import a file";
    request.InitialFolder = folder;
    vorn::TheDialogs().OpenFile(request);
  }
  std::printf("dialogs shown\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  QString dialogFolder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--text") == 0) window.setCentralWidget(new QLabel("VORN", &window));
    if (std::strcmp(argv[i], "--file-dialog") == 0 && i + 1 < argc) dialogFolder = QString::fromLocal8Bit(argv[++i]);
  }
  vorn::QuitAfterFirstPaintIfAsked(&window);
  window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  window.showMaximized();
  if (!dialogFolder.isEmpty()) QTimer::singleShot(3000, [dialogFolder] { ShowFileDialogThreeTimes(dialogFolder); });
  return QApplication::exec();
}
