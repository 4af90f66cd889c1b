// Typing under Wayland on a compositor with no seat (no keyboard and no
// pointer, as weston's headless back end). Qt's Wayland plug-in before 6.8
// then crashes as soon as an empty text box draws its cursor, the Load
// dialog's file name first: the cursor's side follows the language of the
// keyboard, which the plug-in's text-input context asks the default seat for
// without looking whether there is one. Where Qt starts on such a compositor,
// VORN takes Qt's compose-key input instead, which Qt uses on any compositor
// that offers no text input; with no keyboard, an input method has nothing
// to do there. Elsewhere, X11 and every session with a seat, nothing changes.
#pragma once

namespace vorn {

// Called before the QApplication is made, with main's arguments.
void UseComposeInputWithoutSeat(int argc, char** argv);

// Whether Qt will start on Wayland: the platform that -platform or
// QT_QPA_PLATFORM names (the argument first, as Qt reads them), else Wayland
// where there is no X display to start on.
bool StartsOnWayland(int argc, char** argv);

}  // namespace vorn
