#pragma once

// Start of the program at the current user's logon, with no launch arguments.

#include "platform/result.h"

#include <memory>
#include <string>

namespace velmora {

// Any thread, one call at a time: the entry is one file written whole (Linux) or one registry value
// (Windows), and overlapping changes would race. The desktop's commands call it from the loop
// thread only.
class Autostart {
public:
    virtual ~Autostart() = default;

    virtual Result<bool> is_enabled() = 0;
    virtual Result<void> enable() = 0;
    // Disabling when nothing is enabled succeeds.
    virtual Result<void> disable() = 0;
};

// `app_name` is the name the system shows for the entry; `program_path` the file to start.
std::unique_ptr<Autostart> create_autostart(std::string app_name, std::string program_path);

} // namespace velmora
