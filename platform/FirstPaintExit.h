// For measuring start-up: with VORN_QUIT_AFTER_FIRST_PAINT set in the
// environment, the program ends as soon as the given window has painted once,
// without saving or asking anything.
#pragma once

class QWidget;

namespace vorn {

void QuitAfterFirstPaintIfAsked(QWidget* window);

}  // namespace vorn
