// A page of the main window: a borderless child that fills the page area.
// The main window calls FormShow and FormHide itself, in its own order, right
// after showing or hiding the page; Qt's show and hide events also arrive on
// minimising and are not used for this.
#pragma once

#include <QWidget>

namespace vorn {

class TPageForm : public QWidget {
 public:
  explicit TPageForm(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_StyledBackground); }

  virtual void FormShow() {}
  virtual void FormHide() {}

  // Shown by the main window (whether or not the main window is on screen).
  bool Showing() const { return !isHidden(); }
};

}  // namespace vorn
