#pragma once

#if !defined(__linux__)
#    error "This file belongs to the Linux backend"
#endif

// Linux: the C library and GLib. The host's one form of a system error, "message (os error N)".

#include <cstring>
#include <gio/gio.h>
#include <string>

namespace velmora {

inline std::string os_error_text(int error_number)
{
    return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

// GLib reports its own codes; they go in the same form, so callers see one shape of system error.
inline std::string gerror_text(GError const* error)
{
    if (!error)
        return os_error_text(EIO);
    return std::string(error->message) + " (os error " + std::to_string(error->code) + ")";
}

} // namespace velmora
