// VORN's entry point: one running copy, the splash, the forms, the event loop.
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <cstdio>
#include <exception>

#include "platform/Dialogs.h"
#include "platform/FirstPaintExit.h"
#include "platform/FontConfigWarmUp.h"
#include "platform/ImageFormatsWarmUp.h"
#include "platform/SingleInstance.h"
#include "shell/Forms.h"
#include "shell/Splash.h"
#include "shell/WinMain.h"

namespace {

constexpr const char* AlreadyRunning = "The program is already running.";

int RunProgram(vorn::TSingleInstanceLock& instance) {
  vorn::fmSplashScreen = new vorn::TfmSplashScreen();
  vorn::fmSplashScreen->show();
  vorn::fmSplashScreen->repaint();
  QApplication::setApplicationName("VORN");
  vorn::CreateFormsForStartUp();
  // A measured start is followed by the next, which must find the lock given
  // up as after a normal exit, not left stale.
  vorn::QuitAfterFirstPaintIfAsked(vorn::fmWinMain, [&instance] { instance.Release(); });
  vorn::fmWinMain->show();
  if (vorn::fmSplashScreen) vorn::fmSplashScreen->StandOver(vorn::fmWinMain);
  int status = QApplication::exec();
  vorn::DestroyForms();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // The font configuration is read while Qt connects to the display; the
  // splash's first text waits for it.
  vorn::TFontConfigWarmUp fontConfig;
  QApplication app(argc, argv);
  fontConfig.Wait();
  vorn::TSingleInstanceLock instance("VORN2Mutex");
  if (instance.CannotLock()) {
    QString text = QString(
                       "VORN cannot start: it keeps a lock file in the folder \"%1\", which cannot be written. "
                       "Check that the folder exists and that you may write in it.")
                       .arg(instance.LockFolder());
    std::fprintf(stderr, "vorn: %s\n", qPrintable(text));
    vorn::TheDialogs().MessageBox(text, "Error");
    return 1;
  }
  if (!instance.Acquired()) {
    std::fprintf(stderr, "vorn: %s\n", AlreadyRunning);
    vorn::TheDialogs().MessageBox(AlreadyRunning, "Error");
    return 1;
  }
  if (argc > 1) {
    vorn::CommandLineArgumentBytes = argv[1];
    vorn::CommandLineArgument = QFile::decodeName(argv[1]);
  }
  vorn::TImageFormatsWarmUp imageFormats;
  try {
    return RunProgram(instance);
  } catch (const std::exception& error) {
    vorn::TheDialogs().ShowException(QString::fromLocal8Bit(error.what()));
  }
  return 1;  // an error ended the program
}
