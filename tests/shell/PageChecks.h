// What every page is held to on every work area and at every scale factor:
// each control lies inside its page (a group's controls inside the group),
// and no control that holds text is smaller than its text needs.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

namespace vorn::test {

// One line for each control of the page that breaks it, naming `where`.
std::vector<std::string> ClippedControls(const QWidget* page, const std::string& where);

}  // namespace vorn::test
