#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: the opening of bounded whole-file reads, and its reads, with CreateFileW and ReadFile (kernel32). The file
// is opened first (which follows links) and its kind and size taken from the open handle, so the checks and the read
// concern one and the same file. A folder fails to open as it would for any read
// ("Access is denied"); devices, consoles and pipes are refused before any read, since reading
// them can block or never end.

#include "platform/file_open.h"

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

class HandleFile final : public OpenFile {
public:
    explicit HandleFile(win::Handle file)
        : m_file(std::move(file))
    { }

    Result<std::size_t> read_some(char* buffer, std::size_t room) override
    {
        std::size_t got = 0;
        while (got < room) {
            DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(room - got, 1u << 30));
            DWORD count = 0;
            if (!ReadFile(m_file.get(), buffer + got, chunk, &count, nullptr)) {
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

private:
    win::Handle m_file;
};

} // namespace

Result<OpenedForRead> open_for_bounded_read(std::string const& path, std::uint64_t limit)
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
        return OpenedForRead {};
    return OpenedForRead { std::make_unique<HandleFile>(std::move(file)), size };
}

} // namespace velmora
