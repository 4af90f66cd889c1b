#include "shell/WinMain.h"

#include <QGridLayout>

namespace vorn {

TfmWinMain* fmWinMain = nullptr;

TfmWinMain::TfmWinMain() {
  setObjectName("fmWinMain");
  WindowPanel = new QWidget(this);
  WindowPanel->setObjectName("WindowPanel");
  auto* layout = new QGridLayout(WindowPanel);
  layout->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(WindowPanel);
}

}  // namespace vorn
