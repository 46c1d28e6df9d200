#if !defined(__linux__)
#    error "This file is the Linux implementation of platform/file_read.h"
#endif

// Bounded whole-file reads with POSIX calls. Needs: libc only.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_read.h"

namespace velmora {

namespace {

constexpr char const* not_a_regular_file
    = "El archivo no es un archivo normal (es un dispositivo, una tubería o un socket).";

Error os_error_text(int code)
{
    char buffer[256];
    char const* message = strerror_r(code, buffer, sizeof buffer);
    return make_error(std::string(message) + " (os error " + std::to_string(code) + ")");
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Directories fail as a read of them would; FIFOs, sockets and devices are refused before any
// read, since reading them can block or never end.
std::optional<Error> refuse_kind(mode_t mode)
{
    if (S_ISDIR(mode))
        return os_error_text(EISDIR);
    if (!S_ISREG(mode))
        return make_error(not_a_regular_file);
    return std::nullopt;
}

} // namespace

Result<BoundedRead> read_file_bounded(std::string const& path, std::uint64_t limit)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return os_error_text(errno);
    if (std::uint64_t(info.st_size) > limit)
        return BoundedRead { true, {} };
    if (auto refused = refuse_kind(info.st_mode))
        return *refused;

    // Non-blocking, so a path swapped for a FIFO since the check cannot stall the open.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        return os_error_text(errno);
    if (::fstat(file.get(), &info) != 0)
        return os_error_text(errno);
    if (auto refused = refuse_kind(info.st_mode))
        return *refused;

    // One byte past the limit tells a file that grew since the check; files whose metadata says 0
    // (those of /proc) are read as far as they go.
    std::uint64_t const ceiling = limit + 1;
    std::string bytes;
    bytes.resize(std::size_t(std::min<std::uint64_t>(std::uint64_t(info.st_size) + 1, ceiling)));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() >= ceiling)
                break;
            bytes.resize(
                std::size_t(std::min<std::uint64_t>(std::max<std::uint64_t>(bytes.size() * 2, 4096), ceiling)));
        }
        ssize_t const n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return os_error_text(errno);
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    if (got > limit)
        return BoundedRead { true, {} };
    bytes.resize(got);
    return BoundedRead { false, std::move(bytes) };
}

} // namespace velmora
