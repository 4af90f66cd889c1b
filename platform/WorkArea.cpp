/*
 * Picks the work area from the first source that has one: the fixed area, the compositor's, then
 * the primary screen's.
 */
#include "platform/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>

namespace vorn {
namespace {
std::optional<QRect> FixedArea;
std::optional<QRect> CompositorArea;
}  // namespace

bool CompositorPlacesWindows() {
  return QGuiApplication::platformName().startsWith("wayland");
}

QRect WorkArea() {
  if (FixedArea) return *FixedArea;
  if (CompositorArea) return *CompositorArea;
  // Null when there is no screen; the caller then still gets a rectangle with a size.
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void SetWorkAreaFromCompositor(std::optional<QRect> area) {
  CompositorArea = area;
}

std::optional<QRect> WorkAreaFromCompositor() {
  return CompositorArea;
}

void SetWorkAreaForTesting(std::optional<QRect> area) {
  FixedArea = area;
}

}  // namespace vorn
