// Changes told to assistive technology (a screen reader). Qt passes them on
// only while one listens, so that tests, which run with none, see them through
// an observer of their own.
#pragma once

#include <functional>

class QAccessibleEvent;

namespace vorn {

// Tells assistive technology of the change, and the observer, if any.
void Announce(QAccessibleEvent& event);

// Sees every change told from now on; an empty function ends that.
void ObserveAnnouncementsForTesting(std::function<void(QAccessibleEvent&)> observer);

}  // namespace vorn
