// About: TfmAboutScreen, the about box of the Help menu.
#pragma once

#include <QDialog>

namespace vorn {

class TfmAboutScreen : public QDialog {
 public:
  explicit TfmAboutScreen(QWidget* parent);

 protected:
  // The box has no cancel button: Escape does not close it.
  void keyPressEvent(QKeyEvent* event) override;
};

extern TfmAboutScreen* fmAboutScreen;

}  // namespace vorn
