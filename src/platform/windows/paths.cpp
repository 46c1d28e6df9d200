#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: the user's temporary folder as the system reports it, from GetTempPath2W where the
// system has it (Windows 11 and later builds of 10, looked up at run time so older ones still
// start) and GetTempPathW elsewhere. That folder lies in the user's own profile, so a folder made
// below it is the user's alone by the ACL it inherits.

#include "platform/paths.h"

#include "platform/windows/win_error.h"
#include "platform/windows/win_text.h"

#include <windows.h>

#include <string>

namespace velmora {

namespace {

using GetTempPath2Function = DWORD(WINAPI*)(DWORD, LPWSTR);

GetTempPath2Function temp_path_2()
{
    HMODULE const kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel)
        return nullptr;
    return reinterpret_cast<GetTempPath2Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetTempPath2W")));
}

std::filesystem::path temporary_folder()
{
    static GetTempPath2Function const newer = temp_path_2();
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        DWORD const length = newer ? newer(static_cast<DWORD>(buffer.size()), buffer.data())
                                   : GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            break;
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(length + 1);
    }
    // Neither call fails on a working system; the system's own Temp folder is the last resort.
    std::wstring windows(MAX_PATH + 1, L'\0');
    windows.resize(GetWindowsDirectoryW(windows.data(), static_cast<UINT>(windows.size())));
    return std::filesystem::path(windows) / L"Temp";
}

} // namespace

std::filesystem::path media_folder_path() { return temporary_folder() / L"Velmora"; }

Result<void> ensure_private_folder(std::filesystem::path const& folder)
{
    std::filesystem::path prefix;
    for (auto const& part : folder) {
        prefix /= part;
        if (!prefix.has_relative_path())
            continue; // "C:\" or "\\server\share\": there is nothing to create
        if (GetFileAttributesW(prefix.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        if (!CreateDirectoryW(prefix.c_str(), nullptr)) {
            DWORD const code = GetLastError();
            if (code != ERROR_ALREADY_EXISTS)
                return win::os_error(code);
        }
    }

    DWORD const attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return win::last_error();
    // A junction or symbolic link could lead the downloads anywhere: only a real folder will do.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return make_error("la carpeta " + win::to_utf8(folder.native()) + " no es una carpeta privada de este usuario");
    return {};
}

} // namespace velmora
