#pragma once

#if !defined(__linux__)
#    error "This file belongs to the Linux backend"
#endif

// Linux: the C library and GLib in the host's one form of a system error, "message (os error N)".

#include "platform/result.h"
#include "platform/system_error.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <glib.h>
#include <string>

namespace velmora {

inline std::string os_error_text(int error_number)
{
    // The GNU strerror_r, which returns the text (not always in the buffer): strerror's shared
    // buffer is not safe on the worker threads that also report errors.
    std::array<char, 256> buffer {};
    char const* message = strerror_r(error_number, buffer.data(), buffer.size());
    return system_error_text(message, error_number);
}

inline Error os_error(int error_number) { return make_error(os_error_text(error_number)); }

// GLib reports its own codes; they go in the same form, so callers see one shape of system error.
inline std::string gerror_text(GError const* error)
{
    if (!error)
        return os_error_text(EIO);
    return system_error_text(error->message, error->code);
}

} // namespace velmora
