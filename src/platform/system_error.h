#pragma once

// The host's one form of a system error: the system's own message, then " (os error N)". Every
// backend's error helpers and the portable code that meets a system code write it through here, so
// the pages see one shape of system error whichever layer met it.

#include <string>
#include <string_view>

namespace velmora {

inline std::string system_error_text(std::string_view message, long long code)
{
    std::string text(message);
    text.append(" (os error ").append(std::to_string(code)).append(")");
    return text;
}

// The C library's message for an errno value, in the form above. Any thread: the message is never
// read from the C library's one shared buffer. Each backend defines it.
std::string errno_text(int error_number);

} // namespace velmora
