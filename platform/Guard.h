// The one guard around every event handler: an error that ends a command is
// shown in the standard exception box and the program goes on.
#pragma once

#include <functional>

namespace vorn {

void Guarded(const std::function<void()>& handler);

}  // namespace vorn
