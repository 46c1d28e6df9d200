#if !defined(_WIN32)
#    error "This file is the Windows implementation of platform/system_open.h"
#endif

// Windows: the shell's open operation (shell32, ole32). The target is the file ShellExecuteW opens,
// with no parameters, so no command interpreter ever parses it.

#include <windows.h>

#include <shellapi.h>
#include <string>
#include <string_view>

#include "platform/system_open.h"

namespace velmora {

namespace {

// FIXME: the shared Windows text and error helpers replace these two once they are in.
std::wstring strict_wide(std::string_view text, bool& valid)
{
    valid = true;
    if (text.empty())
        return {};
    int const length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0) {
        valid = false;
        return {};
    }
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string os_error_text(DWORD code)
{
    wchar_t* buffer = nullptr;
    DWORD const length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message;
    if (length > 0 && buffer) {
        std::wstring_view wide(buffer, length);
        while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' '))
            wide.remove_suffix(1);
        int const size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
        message.resize(std::size_t(size > 0 ? size : 0));
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), message.data(), size, nullptr, nullptr);
    }
    if (buffer)
        LocalFree(buffer);
    if (message.empty())
        message = "Unknown error";
    return message + " (os error " + std::to_string(code) + ")";
}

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

// The shell may hand the target to extensions that need COM on the calling thread; each call
// prepares its own thread and leaves it as it found it, so any thread may open things.
class ComScope {
public:
    ComScope()
        : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))
    { }
    ~ComScope()
    {
        // A thread already in another apartment (RPC_E_CHANGED_MODE) keeps it and is not ours to end.
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComScope(ComScope const&) = delete;
    ComScope& operator=(ComScope const&) = delete;

private:
    HRESULT m_result;
};

} // namespace

Result<void> open_with_system(std::string const& target)
{
    bool valid = false;
    std::wstring const wide = strict_wide(target, valid);
    if (!valid)
        return make_error(os_error_text(ERROR_NO_UNICODE_TRANSLATION));
    // The shell reads the target up to its first NUL: a target with one inside would open a
    // different, shorter path than the one asked for.
    if (wide.find(L'\0') != std::wstring::npos)
        return make_error(os_error_text(ERROR_INVALID_NAME));

    ComScope const com;
    SetLastError(ERROR_SUCCESS);
    auto const answer
        = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (answer > 32)
        return {};
    DWORD const last = GetLastError();
    return make_error(os_error_text(last != ERROR_SUCCESS ? last : error_code_of(answer)));
}

} // namespace velmora
