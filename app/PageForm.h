// PageForm: TPageForm, the base of the four pages of the main window, each a
// borderless child that fills the page area.
//
// The names follow the program's original forms: a form's class is "Tfm" and
// its name (TfmClientInfo, the class of the demographics page), its one
// instance is "fm" and the same name (fmClientInfo), and a source file keeps
// the unit name that held the form (Page1 for the demographics page). A
// control and its handler keep the designer's names too (EditLastName,
// NextButtonClick), so that the two can be read side by side.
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
