#include "platform/FirstPaintExit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace vorn {
namespace {

class FirstPaintWatcher : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !Seen) {
      Seen = true;
      // After this paint has finished, so that it counts in full.
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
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
