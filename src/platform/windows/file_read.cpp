#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: bounded whole-file reads with CreateFileW and ReadFile (kernel32). The file is opened
// first (which follows links) and its kind and size taken from the open handle, so the checks and
// the read concern one and the same file. A folder fails to open as it would for any read
// ("Access is denied"); devices, consoles and pipes are refused before any read, since reading
// them can block or never end.

#include "platform/file_read.h"

#include "platform/windows/win_error.h"
#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"

#include <windows.h>

#include <algorithm>
#include <memory>

namespace velmora {

namespace {

constexpr char const* not_a_regular_file
    = "El archivo no es un archivo normal (es un dispositivo, una tubería o un socket).";

struct OpenedFile {
    win::Handle file; // none when the size already says too large
    std::uint64_t size { 0 };
};

Result<OpenedFile> open_bounded(std::string const& path, std::uint64_t limit)
{
    // Others may go on writing, renaming or deleting the file while we read: never lock them out.
    win::Handle file(
        CreateFileW(win::to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return win::last_error();
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        return make_error(not_a_regular_file);
    BY_HANDLE_FILE_INFORMATION information {};
    if (!GetFileInformationByHandle(file.get(), &information))
        return win::last_error();
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return win::os_error(ERROR_ACCESS_DENIED);
    std::uint64_t const size = (std::uint64_t(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    if (size > limit)
        return OpenedFile {};
    return OpenedFile { std::move(file), size };
}

// Fills `buffer` until it holds `room` bytes or the file ends; the count read.
Result<std::size_t> read_some(HANDLE file, char* buffer, std::size_t room)
{
    std::size_t got = 0;
    while (got < room) {
        DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(room - got, 1u << 30));
        DWORD count = 0;
        if (!ReadFile(file, buffer + got, chunk, &count, nullptr)) {
            DWORD const code = GetLastError();
            if (code == ERROR_HANDLE_EOF)
                break;
            return win::os_error(code);
        }
        if (count == 0)
            break;
        got += count;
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
    HANDLE const file = opened.value().file.get();

    // One byte past the limit tells a file that grew since the size was taken.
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
        auto n = read_some(file, bytes.data() + got, bytes.size() - got);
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
    HANDLE const file = opened.value().file.get();
    on_size(opened.value().size);

    // A multiple of three, so Base64 takes each piece whole.
    constexpr std::size_t piece_size = std::size_t(3) << 20;
    std::unique_ptr<char[]> buffer(new char[piece_size]);
    std::uint64_t total = 0;
    for (;;) {
        auto n = read_some(file, buffer.get(), piece_size);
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
