#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

// The system's message for an errno value in the one form error texts take: "message (os error N)".

#include <cstring>
#include <string>

namespace velmora {

inline std::string errno_text(int code)
{
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

} // namespace velmora
