#include "platform/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>

namespace vorn {
namespace {
std::optional<QRect> FixedArea;
}

QRect WorkArea() {
  if (FixedArea) return *FixedArea;
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void SetWorkAreaForTesting(std::optional<QRect> area) {
  FixedArea = area;
}

}  // namespace vorn
