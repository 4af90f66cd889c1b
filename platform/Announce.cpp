/*
 * Hands each event to one replaceable observer first, then to Qt's accessibility layer.
 */
#include "platform/Announce.h"

#include <QAccessible>
#include <utility>

namespace vorn {
namespace {
// Empty by default, so Announce tests it before calling.
std::function<void(QAccessibleEvent&)> Observer;
}

void Announce(QAccessibleEvent& event) {
  if (Observer) Observer(event);
  QAccessible::updateAccessibility(&event);
}

void ObserveAnnouncementsForTesting(std::function<void(QAccessibleEvent&)> observer) {
  Observer = std::move(observer);
}

}  // namespace vorn
