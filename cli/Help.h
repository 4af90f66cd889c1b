// vorn-cli's help: a synopsis of every command, and a page per command.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

extern const char* const GeneralUsage;

// The help page of one command; nothing for a name that is not a command.
std::optional<std::string> CommandHelp(std::string_view command);

}  // namespace vorn
