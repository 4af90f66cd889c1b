#pragma once

namespace vorn {

// The system's warning beep.
void WarningBeep();

// How many beeps have sounded since the start: for tests.
int WarningBeepCount();

}  // namespace vorn
