#if !defined(__linux__)
#    error "This file is the Linux implementation of platform/file_read.h"
#endif

// Bounded whole-file reads with POSIX calls. Needs: libc only (os_error.h brings GLib's headers only).

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_read.h"
#include "platform/linux/os_error.h"

namespace velmora {

namespace {

constexpr char const* not_a_regular_file
    = "El archivo no es un archivo normal (es un dispositivo, una tubería o un socket).";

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
        return os_error(EISDIR);
    if (!S_ISREG(mode))
        return make_error(not_a_regular_file);
    return std::nullopt;
}

} // namespace

namespace {

struct OpenedFile {
    std::unique_ptr<FileDescriptor> file; // none when the metadata already says too large
    std::uint64_t size { 0 };
};

Result<OpenedFile> open_bounded(std::string const& path, std::uint64_t limit)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return os_error(errno);
    if (std::uint64_t(info.st_size) > limit)
        return OpenedFile {};
    if (auto refused = refuse_kind(info.st_mode))
        return *refused;

    // Non-blocking, so a path swapped for a FIFO since the check cannot stall the open.
    auto file = std::make_unique<FileDescriptor>(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file->get() < 0)
        return os_error(errno);
    if (::fstat(file->get(), &info) != 0)
        return os_error(errno);
    if (auto refused = refuse_kind(info.st_mode))
        return *refused;
    return OpenedFile { std::move(file), std::uint64_t(info.st_size) };
}

// Fills `buffer` until it holds `room` bytes or the file ends; the count read.
Result<std::size_t> read_some(int fd, char* buffer, std::size_t room)
{
    std::size_t got = 0;
    while (got < room) {
        ssize_t const n = ::read(fd, buffer + got, room - got);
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

} // namespace

Result<BoundedRead> read_file_bounded(std::string const& path, std::uint64_t limit)
{
    auto opened = open_bounded(path, limit);
    if (!opened)
        return opened.error();
    if (!opened.value().file)
        return BoundedRead { true, {} };
    int const fd = opened.value().file->get();

    // One byte past the limit tells a file that grew since the check; files whose metadata says 0
    // (those of /proc) are read as far as they go.
    std::uint64_t const ceiling = limit + 1;
    std::string bytes;
    bytes.resize(std::size_t(std::min<std::uint64_t>(opened.value().size + 1, ceiling)));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() >= ceiling)
                break;
            bytes.resize(
                std::size_t(std::min<std::uint64_t>(std::max<std::uint64_t>(bytes.size() * 2, 4096), ceiling)));
        }
        auto n = read_some(fd, bytes.data() + got, bytes.size() - got);
        if (!n)
            return n.error();
        if (n.value() == 0)
            break;
        got += n.value();
    }
    if (got > limit)
        return BoundedRead { true, {} };
    bytes.resize(got);
    return BoundedRead { false, std::move(bytes) };
}

Result<bool> read_file_in_pieces(
    std::string const& path, std::uint64_t limit, SizeSink const& on_size, PieceSink const& on_piece)
{
    auto opened = open_bounded(path, limit);
    if (!opened)
        return opened.error();
    if (!opened.value().file)
        return true;
    int const fd = opened.value().file->get();
    on_size(opened.value().size);

    // A multiple of three, so Base64 takes each piece whole.
    constexpr std::size_t piece_size = std::size_t(3) << 20;
    std::unique_ptr<char[]> buffer(new char[piece_size]);
    std::uint64_t total = 0;
    for (;;) {
        auto n = read_some(fd, buffer.get(), piece_size);
        if (!n)
            return n.error();
        if (n.value() == 0)
            return false;
        total += n.value();
        if (total > limit)
            return true;
        on_piece(std::string_view(buffer.get(), n.value()));
    }
}

} // namespace velmora
