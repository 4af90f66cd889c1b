// For measuring start-up: with VORN_QUIT_AFTER_FIRST_PAINT set in the
// environment, the program ends as soon as the given window has painted once,
// without saving or asking anything. Before it ends it runs beforeExit, which
// gives up what a normal exit gives up and the next start would otherwise find
// left behind (the single-instance lock).
#pragma once

#include <functional>

class QWidget;

namespace vorn {

void QuitAfterFirstPaintIfAsked(QWidget* window, std::function<void()> beforeExit = {});

}  // namespace vorn
