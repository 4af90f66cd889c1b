// What waits for the main window's first paint, so that the window is not kept
// from painting by it: the end of a measured start, the program's start work,
// and its checks of itself, in that order.
#pragma once

#include <functional>

class QWidget;

namespace vorn {

// The turns of the work done after a window's first paint, earliest first.
enum class TAfterPaint {
  MeasuredExit,  // a start measured to its first paint ends before anything else runs
  StartWork,     // what the user waits for: the forms and the files a start opens
  SelfCheck,     // what the user never waits for
};

// Runs `then` once, after `window` has first painted and the events queued
// by then have been handled; works arranged for one window run one after the
// other in their turns, those of one turn in the order they were arranged.
// Arranged before the window first paints.
void AfterFirstPaint(QWidget* window, std::function<void()> then, TAfterPaint turn);

// For measuring start-up: with VORN_QUIT_AFTER_FIRST_PAINT set in the
// environment, the program ends as soon as the given window has painted once,
// without saving or asking anything. Before it ends it runs beforeExit, which
// gives up what a normal exit gives up and the next start would otherwise find
// left behind (the single-instance lock).
void QuitAfterFirstPaintIfAsked(QWidget* window, std::function<void()> beforeExit = {});

}  // namespace vorn
