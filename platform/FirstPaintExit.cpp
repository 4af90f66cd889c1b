#include "platform/FirstPaintExit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace vorn {
namespace {

class FirstPaintWatcher : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !Seen) {
      Seen = true;
      // Once this paint has reached the display. The process ends at once, so
      // that what is measured is the start-up alone, not the shutdown.
      QTimer::singleShot(0, qApp, [] { std::_Exit(0); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool Seen = false;
};

}  // namespace

void QuitAfterFirstPaintIfAsked(QWidget* window) {
  if (qEnvironmentVariableIsEmpty("VORN_QUIT_AFTER_FIRST_PAINT")) return;
  window->installEventFilter(new FirstPaintWatcher(window));
}

}  // namespace vorn
