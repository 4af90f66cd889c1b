// Whether a document about to be written (a report printed to a file) would
// land on a patient file: through its own name, through a symbolic link, or
// over a file that holds a patient record whatever its name.
#pragma once

#include <optional>
#include <string>

namespace vorn {

// Why `path` must not receive a report, or nothing when it may. A patient
// file is a name ending in ".VRN" in any letter case, or an existing file
// of 776 bytes that begins with the mark "QT"; `path` is refused when it is
// one or leads to one by symbolic links.
std::optional<std::string> PatientFileRefusal(const std::string& path);

}  // namespace vorn
