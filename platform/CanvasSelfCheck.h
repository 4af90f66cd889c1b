// The canvas's check of itself: its stored ink rests on behaviour of Qt and
// FreeType that neither documents (see the top of QtCanvas.cpp,
// CanvasInkStore.cpp, CanvasBackground.cpp and OutlineShiftProbe.cpp), and
// on a Qt or FreeType it was not proven on a change in one of them would draw
// wrong pixels unnoticed. So the program draws a small probe of each kind of
// stored ink both ways, stored and directly, once the window has first
// painted, and draws directly for the rest of the run should any differ.
#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace vorn {

// The first kind of stored ink whose probe draws other pixels than drawing
// directly, by name ("text", "large text", ...); none when every kind agrees.
std::optional<std::string> StoredInkDifference();

// The check: on a difference every canvas draws directly from now on, and
// `log` is given one line saying which kind differed. False then.
bool CheckStoredInk(const std::function<void(const std::string&)>& log);

// In the program: the check queued once `window` has first painted, so that
// the first paint never waits for it; or run before the first canvas that
// would draw stored ink, should one come first. Its line goes to stderr.
void CheckStoredInkAfterFirstPaint(QWidget* window);

}  // namespace vorn
