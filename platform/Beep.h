// The warning beep of refused actions (a locked command, a character a field
// cannot hold), counted so that tests can see a beep that nobody hears.
#pragma once

namespace vorn {

// The system's warning beep.
void WarningBeep();

// How many beeps have sounded since the start: for tests.
int WarningBeepCount();

}  // namespace vorn
