#pragma once

// Handing a path or a URL to the system, which opens it with its default handler: a web link in the
// browser, a media file in its player.

#include "platform/result.h"

#include <string>

namespace velmora {

// The target goes over as one whole argument that no command interpreter parses. Returns as soon as
// the system has taken it and never waits for the program that opens it; only a failed hand-over is
// reported, as "message (os error N)". Runs on the caller's thread, any thread.
Result<void> open_with_system(std::string const& target);

// The same hand-over behind an interface, so command bodies can be tested with a recording opener.
class SystemOpener {
public:
    virtual ~SystemOpener() = default;
    virtual Result<void> open(std::string const& target) = 0;
};

// The opener that calls open_with_system; one for the whole process.
SystemOpener& system_opener();

} // namespace velmora
