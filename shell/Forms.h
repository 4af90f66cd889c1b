// Forms: the program's forms, made once at start and kept for the whole run.
#pragma once

namespace vorn {

// Creates every form once, in the program's order: the main window, the about
// box, the four pages and the report form.
void CreateForms();
void DestroyForms();

}  // namespace vorn
