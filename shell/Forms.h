// Forms: the program's forms, made once and kept for the whole run.
#pragma once

#include <QEvent>
#include <chrono>

namespace vorn {

// Creates every form at once, in the program's order: the main window, the
// about box, the four pages and the report form.
void CreateForms();

// Start-up: the main window and its first page now; the about box, the other
// three pages and the report form just after the main window's first paint,
// so that it is not kept waiting for them. Should the user press a key or a
// button, drop a file, or close a window before then, they are made first, so
// nothing can find one missing; a window that never paints has them a second
// after start, and a logout makes them before it asks about unsaved changes.
// A file named on the command line opens after the first paint too, and
// makes them first (TfmWinMain::StartFilesOpened). `atTheLatest` is that
// second; a test that must see the paint make them sets it out of reach.
void CreateFormsForStartUp(std::chrono::milliseconds atTheLatest = std::chrono::seconds(1));

// Makes the forms CreateFormsForStartUp leaves for later, if not yet made.
void CreateLaterForms();

void DestroyForms();

// What the user can do that may reach a form: every input, a drop, a close.
bool IsUserAction(QEvent::Type type);

}  // namespace vorn
