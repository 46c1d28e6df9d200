#if !defined(__linux__)
#    error "This file is the Linux implementation of platform/file_open.h"
#endif

// The opening of bounded whole-file reads with POSIX calls. Needs: libc only (os_error.h brings
// GLib's headers only).

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_open.h"
#include "platform/linux/os_error.h"

namespace velmora {

namespace {

constexpr char const* not_a_regular_file
    = "El archivo no es un archivo normal (es un dispositivo, una tubería o un socket).";

class DescriptorFile final : public OpenFile {
public:
    explicit DescriptorFile(int fd)
        : m_fd(fd)
    { }
    ~DescriptorFile() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DescriptorFile(DescriptorFile const&) = delete;
    DescriptorFile& operator=(DescriptorFile const&) = delete;
    int get() const { return m_fd; }

    Result<std::size_t> read_some(char* buffer, std::size_t room) override
    {
        std::size_t got = 0;
        while (got < room) {
            ssize_t const n = ::read(m_fd, buffer + got, room - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return os_error(errno);
            }
            if (n == 0)
                break;
            got += std::size_t(n);
        }
        return got;
    }

private:
    int m_fd;
};

// Directories fail as a read of them would; FIFOs, sockets and devices are refused before any
// read, since reading them can block or never end.
std::optional<Error> refuse_kind(mode_t mode)
{
    if (S_ISDIR(mode))
        return os_error(EISDIR);
    if (!S_ISREG(mode))
        return make_error(not_a_regular_file);
    return std::nullopt;
}

} // namespace

Result<OpenedForRead> open_for_bounded_read(std::string const& path, std::uint64_t limit)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return os_error(errno);
    if (std::uint64_t(info.st_size) > limit)
        return OpenedForRead {};
    if (auto refused = refuse_kind(info.st_mode))
        return *refused;

    // Non-blocking, so a path swapped for a FIFO since the check cannot stall the open.
    auto file = std::make_unique<DescriptorFile>(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file->get() < 0)
        return os_error(errno);
    if (::fstat(file->get(), &info) != 0)
        return os_error(errno);
    if (auto refused = refuse_kind(info.st_mode))
        return *refused;
    std::uint64_t const size = std::uint64_t(info.st_size);
    return OpenedForRead { std::move(file), size };
}

} // namespace velmora
