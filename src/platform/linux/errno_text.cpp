#if !defined(__linux__)
#    error "This file belongs to the Linux backend"
#endif

// The errno form of a system error on Linux, through the thread-safe strerror_r. Needs only libc.

#include "platform/linux/os_error.h"
#include "platform/system_error.h"

namespace velmora {

std::string errno_text(int error_number) { return os_error_text(error_number); }

} // namespace velmora
