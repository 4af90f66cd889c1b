// Keys: every key VORN answers to, in one table, for `vorn --help` and for
// Help > Keys, so that the two never tell different things.
#pragma once

#include <span>
#include <string>

class QWidget;

namespace vorn {

struct TKey {
  const char* Where;  // the page or window, "" for everywhere
  const char* Keys;
  const char* What;
};

std::span<const TKey> Keys();

// The table as the terminal shows it: one key to a line, grouped by where.
std::string KeysAsText();

// Help > Keys: the table in a window of its own, a screen reader's table.
void ShowKeysWindow(QWidget* parent);

}  // namespace vorn
