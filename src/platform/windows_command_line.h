#pragma once

// How a process start on Windows joins a program and its separate arguments into the one command
// line the child splits again. Pure text, so the Windows backend's rule is tested everywhere.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The program in double quotes, then each argument after a space: as it is when it holds no space
// or tab and is not empty, else in double quotes; a double quote inside is escaped with a backslash,
// and the backslashes before it (or before the closing quote) are doubled, so the child's
// standard splitting gives back exactly the items given.
std::string windows_command_line(std::string_view program, std::vector<std::string> const& arguments);

} // namespace velmora
