/*
 * Runs a handler and shows what it throws in a box instead of passing it on.
 */
#include "platform/Guard.h"

#include <QString>
#include <exception>

#include "platform/Dialogs.h"

namespace vorn {

void Guarded(const std::function<void()>& handler) {
  try {
    // An empty handler throws std::bad_function_call here, which is shown like any other error.
    handler();
  } catch (const std::exception& error) {
    TheDialogs().ShowException(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    TheDialogs().ShowException(QStringLiteral("An unexpected error occurred."));
  }
}

}  // namespace vorn
