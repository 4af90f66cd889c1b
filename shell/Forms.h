// Forms: the program's forms, made once and kept for the whole run.
#pragma once

#include <QEvent>
#include <chrono>

namespace vorn {

// Creates every form at once, in the program's order: the main window, the
// about box, the four pages and the report form; the start's files still wait
// for the first paint.
void CreateForms();

// How long after start a window that never paints waits for the start's files.
inline constexpr std::chrono::milliseconds StartFilesAtTheLatest = std::chrono::seconds(1);

// Start-up: the main window and its first page now; the about box, the other
// three pages and the report form just after the main window's first paint,
// so that it is not kept waiting for them, with the start's files
// (TfmWinMain::OpenStartFilesAfterFirstPaint). Should the user press a key or
// a button, drop a file, or close a window before then, they are made first,
// so nothing can find one missing; a window that never paints has them
// `atTheLatest` after start, and a logout makes them before it asks about
// unsaved changes. A test that must see the paint make them sets it out of
// reach.
void CreateFormsForStartUp(std::chrono::milliseconds atTheLatest = StartFilesAtTheLatest);

// Makes the forms CreateFormsForStartUp leaves for later, if not yet made.
void CreateLaterForms();

void DestroyForms();

// What the user can do that may reach a form: every input, a drop, a close.
bool IsUserAction(QEvent::Type type);

}  // namespace vorn
