#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// The errno form of a system error on Windows, through the C runtime's strerror_s, which writes
// into the caller's buffer.

#include "platform/system_error.h"

#include <array>
#include <cstring>

namespace velmora {

std::string errno_text(int error_number)
{
    std::array<char, 256> buffer {};
    if (strerror_s(buffer.data(), buffer.size(), error_number) != 0)
        return system_error_text("Unknown error", error_number);
    return system_error_text(buffer.data(), error_number);
}

} // namespace velmora
