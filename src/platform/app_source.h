#pragma once

// The installed programs a user can start by name: where they are listed and how one is started.

#include "platform/result.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

// One installed program: its display name and the file that describes it (a Start Menu shortcut,
// or an XDG application entry on Linux).
struct AppEntry {
    std::string name;
    std::string path;

    bool operator==(AppEntry const&) const = default;
};

class AppSource {
public:
    virtual ~AppSource() = default;

    // Every program found, machine-wide ones first, in walk order (unsorted, duplicates kept).
    // Unreadable folders and entries are left out without a message. Any thread.
    virtual std::vector<AppEntry> collect() = 0;

    // Starts the program and returns once the system has taken it; never waits for the program.
    // Any thread.
    virtual Result<void> launch(AppEntry const& entry) = 0;
};

// The system's own program list: the XDG application folders on Linux.
std::unique_ptr<AppSource> make_system_app_source();

// One system source for the whole process; it keeps no list, so every call reads the folders again.
AppSource& system_app_source();

} // namespace velmora
