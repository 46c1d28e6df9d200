#pragma once

#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: the host's one form of a system error, "message (os error N)", from a Win32 error code
// and the system's own message for it.

#include "platform/result.h"
#include "platform/system_error.h"
#include "platform/windows/win_text.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace velmora::win {

// The system's message for the code, without the line break FormatMessageW ends it with; empty
// when the system has none.
inline std::string system_message(DWORD code)
{
    wchar_t* buffer = nullptr;
    DWORD const length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message;
    if (length > 0 && buffer)
        message = to_utf8(std::wstring_view(buffer, length));
    if (buffer)
        LocalFree(buffer);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

inline std::string os_error_text(DWORD code)
{
    std::string message = system_message(code);
    if (message.empty())
        message = "Unknown error";
    return system_error_text(message, code);
}

inline std::string last_error_text() { return os_error_text(GetLastError()); }

inline Error os_error(DWORD code) { return make_error(os_error_text(code)); }
inline Error last_error() { return os_error(GetLastError()); }

// The credential manager's form: the message, a space and the HRESULT of the Win32 code in
// parentheses, as "Element not found. (0x80070490)"; the HRESULT alone when the system has no
// message for the code.
inline std::string hresult_text(DWORD code)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(HRESULT_FROM_WIN32(code)));
    std::string const message = system_message(code);
    if (message.empty())
        return hex;
    return message + " (" + hex + ")";
}

} // namespace velmora::win
