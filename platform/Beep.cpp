/*
 * Adds to a never-reset count before each beep requested from Qt.
 */
#include "platform/Beep.h"

#include <QApplication>

namespace vorn {
namespace {
int Beeps = 0;
}

void WarningBeep() {
  ++Beeps;
  QApplication::beep();
}

int WarningBeepCount() {
  return Beeps;
}

}  // namespace vorn
