#include "platform/FirstPaintExit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <utility>

namespace vorn {
namespace {

class FirstPaintWatcher : public QObject {
 public:
  FirstPaintWatcher(QWidget* window, std::function<void()> beforeExit)
      : QObject(window), Window(window), BeforeExit(std::move(beforeExit)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == Window && event->type() == QEvent::Paint && !Seen) {
      Seen = true;
      // Once this paint has reached the display. The process ends at once, so
      // that what is measured is the start-up alone, not the shutdown.
      QTimer::singleShot(0, qApp, [this] {
        if (BeforeExit) BeforeExit();
        std::_Exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* Window;
  std::function<void()> BeforeExit;
  bool Seen = false;
};

}  // namespace

void QuitAfterFirstPaintIfAsked(QWidget* window, std::function<void()> beforeExit) {
  if (qEnvironmentVariableIsEmpty("VORN_QUIT_AFTER_FIRST_PAINT")) return;
  // On the application: the filter installed last is asked first, so the end
  // is queued before any work the program itself queues after its first paint.
  qApp->installEventFilter(new FirstPaintWatcher(window, std::move(beforeExit)));
}

}  // namespace vorn
