// vorn-cli's help: a synopsis of every command, and a page per command.
#pragma once

#include <string_view>

namespace vorn {

extern const char* const GeneralUsage;

// The help page of one command; nullptr for a name that is not a command.
const char* CommandHelp(std::string_view command);

}  // namespace vorn
