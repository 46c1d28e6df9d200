#if !defined(_WIN32)
#    error "This file is the Windows implementation of platform/system_open.h"
#endif

// Windows: the shell's open operation (shell32, ole32). The target is the file ShellExecuteW opens,
// with no parameters, so no command interpreter ever parses it.

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <string>
#include <string_view>

#include "platform/system_open.h"
#include "platform/unicode.h"
#include "platform/windows/win_com.h"
#include "platform/windows/win_error.h"
#include "platform/windows/win_text.h"

namespace velmora {

namespace {

// ShellExecuteW answers a few codes of its own; the system's message needs the matching Windows code.
DWORD error_code_of(INT_PTR answer)
{
    switch (answer) {
    case 0:
    case SE_ERR_OOM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SE_ERR_SHARE:
        return ERROR_SHARING_VIOLATION;
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC:
        return ERROR_NO_ASSOCIATION;
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY:
        return ERROR_DDE_FAIL;
    case SE_ERR_DLLNOTFOUND:
        return ERROR_DLL_NOT_FOUND;
    default:
        return DWORD(answer); // the file, path, access and format codes are the system's own
    }
}

} // namespace

Result<void> open_with_system(std::string const& target)
{
    if (!is_valid_utf8(target))
        return win::os_error(ERROR_NO_UNICODE_TRANSLATION);
    std::wstring const wide = win::to_wide(target);
    // The shell reads the target up to its first NUL: a target with one inside would open a
    // different, shorter path than the one asked for.
    if (wide.find(L'\0') != std::wstring::npos)
        return win::os_error(ERROR_INVALID_NAME);

    // The shell may hand the target to extensions that need COM on the calling thread; each call
    // prepares its own thread and leaves it as it found it, so any thread may open things.
    win::ComScope const com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SetLastError(ERROR_SUCCESS);
    auto const answer
        = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (answer > 32)
        return {};
    DWORD const last = GetLastError();
    return win::os_error(last != ERROR_SUCCESS ? last : error_code_of(answer));
}

} // namespace velmora
