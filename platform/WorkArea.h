// The screen's work area (the desktop less panels and task bars), which every
// page lays itself out from.
#pragma once

#include <QRect>
#include <optional>

namespace vorn {

QRect WorkArea();
// A compositor that tells no client of its panels (Wayland) gives the work
// area as the size of a maximised window; nullopt goes back to the screen's.
void SetWorkAreaFromCompositor(std::optional<QRect> area);

// Fixes the work area for tests ("on a 1024 x 768 screen"); nullopt restores the screen's.
void SetWorkAreaForTesting(std::optional<QRect> area);

}  // namespace vorn
