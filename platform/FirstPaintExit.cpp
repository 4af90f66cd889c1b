#include "platform/FirstPaintExit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vorn {
namespace {

// On the window alone, not on the application: it sees only the window's
// own events, and what it runs keeps its turn whatever else filters events.
class TFirstPaintWatcher : public QObject {
 public:
  explicit TFirstPaintWatcher(QWidget* window) : QObject(window), Window(window) {
    setObjectName(Name);
    window->installEventFilter(this);
  }

  // Without a meta-object of its own it is found by its name.
  static constexpr const char* Name = "vornFirstPaintWatcher";

  void Add(std::function<void()> then, TAfterPaint turn) {
    auto later = std::upper_bound(Works.begin(), Works.end(), turn,
                                  [](TAfterPaint t, const TWork& work) { return t < work.Turn; });
    Works.insert(later, {turn, std::move(then)});
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == Window && event->type() == QEvent::Paint && !Seen) {
      Seen = true;
      Window->removeEventFilter(this);
      // Once this paint has reached the display. One call for all, so that a
      // question the start work asks keeps the later turns waiting.
      QTimer::singleShot(0, this, [this] { RunAll(); });
    }
    return false;
  }

 private:
  struct TWork {
    TAfterPaint Turn;
    std::function<void()> Then;
  };

  void RunAll() {
    std::vector<TWork> works = std::exchange(Works, {});
    QPointer<TFirstPaintWatcher> self(this);
    for (TWork& work : works) {
      work.Then();
      if (!self) return;  // the window went with the work
    }
    deleteLater();
  }

  QWidget* Window;
  std::vector<TWork> Works;
  bool Seen = false;
};

TFirstPaintWatcher* WatcherOf(QWidget* window) {
  QObject* watcher = window->findChild<QObject*>(TFirstPaintWatcher::Name, Qt::FindDirectChildrenOnly);
  return watcher ? static_cast<TFirstPaintWatcher*>(watcher) : new TFirstPaintWatcher(window);
}

}  // namespace

void AfterFirstPaint(QWidget* window, std::function<void()> then, TAfterPaint turn) {
  WatcherOf(window)->Add(std::move(then), turn);
}

void QuitAfterFirstPaintIfAsked(QWidget* window, std::function<void()> beforeExit) {
  if (qEnvironmentVariableIsEmpty("VORN_QUIT_AFTER_FIRST_PAINT")) return;
  // The process ends at once, so that what is measured is the start-up alone,
  // not the shutdown.
  AfterFirstPaint(
      window,
      [beforeExit = std::move(beforeExit)] {
        if (beforeExit) beforeExit();
        std::_Exit(0);
      },
      TAfterPaint::MeasuredExit);
}

}  // namespace vorn
