// Counts the paint events a widget receives, to see when it has painted.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace vorn::test {

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

}  // namespace vorn::test
