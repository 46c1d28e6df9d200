#if !defined(__linux__)
#    error "Linux only"
#endif

// The running program file through /proc/self/exe. Needs nothing beyond the C library.

#include "platform/program_path.h"

#include "platform/linux/os_error.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace velmora {

Result<std::string> current_program_path()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return make_error(os_error_text(error.value()));
    return path.string();
}

} // namespace velmora
