// VORN's entry point: one running copy, the splash, the forms, the event loop.
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/Pictures.h"
#include "platform/CanvasSelfCheck.h"
#include "platform/Dialogs.h"
#include "platform/FirstPaintExit.h"
#include "platform/FocusStyle.h"
#include "platform/FontConfigWarmUp.h"
#include "platform/ImageFormatsWarmUp.h"
#include "platform/Memory.h"
#include "platform/SignalWatcher.h"
#include "platform/SingleInstance.h"
#include "platform/WaylandInput.h"
#include "shell/Forms.h"
#include "shell/Keys.h"
#include "shell/Splash.h"
#include "shell/WinMain.h"

namespace {

constexpr const char* AlreadyRunning = "The program is already running.";

constexpr const char* Usage =
    "Usage: vorn [FILE.VRN]\n"
    "       vorn --help | --version\n"
    "\n"
    "VORN, the Tavernel hearing-aid questionnaire: patient files, scores, graphs\n"
    "and reports. FILE.VRN, when given, is opened at start; when VORN is already\n"
    "running, the file is opened in the running window instead.\n"
    "\n"
    "  -h, --help     show this help and end\n"
    "      --version  show the version and end\n"
    "\n";

// --help and --version are answered before any display is opened, so they
// work in a terminal without one.
bool AnswerInformationOption(int argc, char** argv) {
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(Usage, stdout);
    std::fputs(vorn::KeysAsText().c_str(), stdout);
    return true;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("vorn %s\n", VORN_VERSION);
    return true;
  }
  return false;
}

// How long a later start waits for the running copy to take its file.
constexpr int HandOverTimeout = 5000;

// A later start: the running copy takes the file, or comes forward. Where it
// cannot be reached, the start is refused as it always was.
int HandOverToRunningCopy(const vorn::TSingleInstanceLock& instance, int argc, char** argv) {
  QByteArray file = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  switch (vorn::HandOverToRunningCopy(instance.ChannelPath(), file, HandOverTimeout)) {
    case vorn::THandOverResult::Done:
      return 0;
    case vorn::THandOverResult::Refused:
      std::fprintf(stderr,
                   "vorn: VORN is running, locked for a patient or waiting for an answer; "
                   "the file was not opened.\n");
      return 1;
    case vorn::THandOverResult::NoAnswer:
      break;
  }
  std::fprintf(stderr, "vorn: %s\n", AlreadyRunning);
  vorn::TheDialogs().MessageBox(AlreadyRunning, "Error");
  return 1;
}

// Without a folder of the user's own, a lock or a socket could be one another
// user planted: one to keep VORN from starting, the other to be handed the
// patient file's path. So VORN runs without either, and says so once. A second
// copy does no harm to the files: a patient file open in one copy is guarded
// by the system's file locks as on another workstation, and each copy keeps a
// recovery copy of its own.
void SayThereIsNoPrivateFolder() {
  const QString text =
      "VORN found no folder that is yours alone for its one-copy lock: XDG_RUNTIME_DIR is not set or not "
      "private, and the folders VORN makes for it in the temporary folder and in your cache folder belong to "
      "someone else. VORN runs without the lock: a patient file opened from the file manager opens in a new "
      "VORN window instead of this one.";
  std::fprintf(stderr, "vorn: %s\n", qPrintable(text));
  vorn::TheDialogs().MessageBox(text, "Warning");
}

int RunProgram(vorn::TSingleInstanceLock& instance) {
  vorn::fmSplashScreen = new vorn::TfmSplashScreen();
  vorn::fmSplashScreen->show();
  vorn::fmSplashScreen->repaint();
  QApplication::setApplicationName("VORN");
  vorn::CreateFormsForStartUp();
  // Later starts hand their file over to this window.
  vorn::TInstanceServer channel([](const QByteArray& file) { return vorn::fmWinMain->AcceptHandOver(file); });
  if (instance.Acquired() && !channel.Listen(instance.ChannelPath()))
    std::fprintf(stderr, "vorn: later starts cannot hand their file to this window: the socket \"%s\" cannot be made\n",
                 qPrintable(instance.ChannelPath()));
  // Off the start-up path: after the first paint, once the start's files are
  // open; a start measured to its first paint ends before it.
  vorn::CheckStoredInkAfterFirstPaint(vorn::fmWinMain);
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
  if (AnswerInformationOption(argc, argv)) return 0;
  vorn::UseCompactHeap();
  // The font configuration is read while Qt connects to the display; the
  // splash's first text waits for it.
  vorn::TFontConfigWarmUp fontConfig;
  vorn::UseComposeInputWithoutSeat(argc, argv);
  QApplication app(argc, argv);
  vorn::UseFocusStyle();
  fontConfig.Wait();
  vorn::TSingleInstanceLock instance("VORN2Mutex");
  if (instance.NoPrivateFolder()) {
    SayThereIsNoPrivateFolder();
  } else if (instance.CannotLock()) {
    QString text = QString(
                       "VORN cannot start: it keeps a lock file in the folder \"%1\", which cannot be written. "
                       "Check that the folder exists and that you may write in it.")
                       .arg(instance.LockFolder());
    std::fprintf(stderr, "vorn: %s\n", qPrintable(text));
    vorn::TheDialogs().MessageBox(text, "Error");
    return 1;
  } else if (!instance.Acquired()) {
    return HandOverToRunningCopy(instance, argc, argv);
  }
  if (argc > 1) {
    vorn::CommandLineArgumentBytes = argv[1];
    vorn::CommandLineArgument = QFile::decodeName(argv[1]);
  }
  // A shutdown, a lost session or Ctrl+C or Ctrl+\ in the terminal that
  // started it ends VORN as its close command does, the unsaved record kept
  // for the next start.
  vorn::TSignalWatcher endSignals({SIGTERM, SIGHUP, SIGINT, SIGQUIT}, [](int) {
    if (vorn::fmWinMain) vorn::fmWinMain->EndOnSignal();
  });
  vorn::TStartPicturesAhead pictures;
  vorn::TImageFormatsWarmUp imageFormats;
  try {
    return RunProgram(instance);
  } catch (const std::exception& error) {
    vorn::TheDialogs().ShowException(QString::fromLocal8Bit(error.what()));
  }
  return 1;  // an error ended the program
}
