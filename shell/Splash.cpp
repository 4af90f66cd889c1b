#include "shell/Splash.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>
#include <QWindow>

#include "app/Credits.h"
#include "app/Pictures.h"
#include "platform/WorkArea.h"

namespace vorn {

TfmSplashScreen* fmSplashScreen = nullptr;

namespace {
// With the main window's own messages: what a test of the running program waits for.
Q_LOGGING_CATEGORY(lcSplash, "vorn.window", QtWarningMsg)
}  // namespace

TfmSplashScreen::TfmSplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("fmSplashScreen");
  setWindowTitle("Splash Screen");
  setFont(QFont("MS Sans Serif", 8));
  setFixedSize(278, 144);
  setAttribute(Qt::WA_DeleteOnClose);

  auto* panel = new QFrame(this);
  panel->setObjectName("SplashPanel");
  panel->setGeometry(rect());
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);

  auto* image = new QLabel(panel);
  image->setObjectName("Image1");
  image->setGeometry(12, 14, 120, 111);
  image->setPixmap(SplashPicture(QSize(120, 111)));

  auto* title = new QLabel("VORN", panel);
  title->setObjectName("TitleLabel");
  QFont titleFont("MS Sans Serif");
  titleFont.setPixelSize(24);
  title->setFont(titleFont);
  title->move(172, 29);
  title->adjustSize();

  auto* author = new QLabel(Credits::Author, panel);
  author->setObjectName("AuthorLabel");
  author->setTextFormat(Qt::PlainText);
  author->move(151, 73);
  author->setWordWrap(true);
  author->setFixedWidth(width() - 151 - 6);
  author->adjustSize();

  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());

  Timer1.setParent(this);
  Timer1.setObjectName("Timer1");
  Timer1.setSingleShot(true);
  Timer1.setInterval(1500);
  connect(&Timer1, &QTimer::timeout, this, &TfmSplashScreen::Timer1Timer);
  Timer1.start();
}

// A compositor that stacks and places windows itself knows no stay-on-top:
// a window shown as the main window's transient stands over it.
void TfmSplashScreen::StandOver(QWidget* mainWindow) {
  if (!CompositorPlacesWindows()) {
    raise();
    return;
  }
  hide();
  winId();
  mainWindow->winId();
  windowHandle()->setTransientParent(mainWindow->windowHandle());
  show();
}

void TfmSplashScreen::Timer1Timer() {
  fmSplashScreen = nullptr;
  qCInfo(lcSplash) << "splash gone";
  close();  // deleted once the event has returned
}

}  // namespace vorn
