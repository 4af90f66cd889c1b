#include <QApplication>

#include "shell/Forms.h"
#include "shell/WinMain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("VORN");
  vorn::CreateForms();
  vorn::fmWinMain->show();
  int status = app.exec();
  vorn::DestroyForms();
  return status;
}
