#if !defined(__linux__)
#    error "Linux only"
#endif

// Durable whole-file replacement. Needs nothing beyond the C library.

#include "platform/linux/atomic_file.h"

#include "platform/linux/os_error.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace velmora {

Result<void> replace_file_atomically(std::filesystem::path const& target, std::string_view contents)
{
    // A relative target would land wherever this process happens to run.
    if (!target.is_absolute())
        return make_error(os_error_text(ENOENT));
    auto folder = target.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return make_error(os_error_text(error.value()));

    auto temporary = target.string() + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return make_error(os_error_text(errno));
    auto fail = [&](int code, bool close_fd) {
        if (close_fd)
            ::close(fd);
        ::unlink(temporary.c_str());
        return make_error(os_error_text(code));
    };
    for (std::size_t written = 0; written < contents.size();) {
        auto count = ::write(fd, contents.data() + written, contents.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno, true);
        }
        written += static_cast<std::size_t>(count);
    }
    if (::fsync(fd) != 0)
        return fail(errno, true);
    if (::close(fd) != 0)
        return fail(errno, false);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(errno, false);
    // The rename itself lasts only once the folder is flushed.
    int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        ::fsync(folder_fd);
        ::close(folder_fd);
    }
    return {};
}

} // namespace velmora
