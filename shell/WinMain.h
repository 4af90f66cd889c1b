// The main window: menu, tool bar, status bar and the page area in which the
// four pages are shown one at a time; the file commands and the settings file.
#pragma once

#include <QMainWindow>

namespace vorn {

class TfmWinMain : public QMainWindow {
 public:
  TfmWinMain();

  // The area between tool bar and status bar that the pages fill.
  QWidget* PageArea() const { return WindowPanel; }

 private:
  QWidget* WindowPanel = nullptr;
};

extern TfmWinMain* fmWinMain;

}  // namespace vorn
