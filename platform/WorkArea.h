// The screen's work area (the desktop less panels and task bars), which every
// page lays itself out from.
#pragma once

#include <QRect>
#include <optional>

namespace vorn {

QRect WorkArea();
// True under a Wayland compositor, which sizes a maximised window and places
// and stacks windows itself (a client that gives itself another size loses
// its connection), and tells no client of its panels.
bool CompositorPlacesWindows();

// A compositor that tells no client of its panels (Wayland) gives the work
// area as the size of a maximised window; nullopt goes back to the screen's.
void SetWorkAreaFromCompositor(std::optional<QRect> area);
// The work area the compositor last gave; nullopt until it gives one.
std::optional<QRect> WorkAreaFromCompositor();

// Fixes the work area for tests ("on a 1024 x 768 screen"); nullopt restores the screen's.
void SetWorkAreaForTesting(std::optional<QRect> area);

}  // namespace vorn
