#pragma once

#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: the host speaks UTF-8, the wide API speaks UTF-16. Both ways are lossy by design: an
// invalid UTF-8 sequence or a lone surrogate becomes U+FFFD rather than failing the call around it.

#include <windows.h>

#include <climits>
#include <string>
#include <string_view>

namespace velmora::win {

inline std::wstring to_wide(std::string_view text)
{
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return {};
    int const length = static_cast<int>(text.size());
    int const needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (needed <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
    return wide;
}

inline std::string to_utf8(std::wstring_view text)
{
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return {};
    int const length = static_cast<int>(text.size());
    int const needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return {};
    std::string narrow(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
    return narrow;
}

// Bytes from outside (a child's output, a file) as valid UTF-8 text.
inline std::string lossy_utf8(std::string_view bytes) { return to_utf8(to_wide(bytes)); }

// A null-terminated wide string from the API, which may be null.
inline std::string to_utf8(wchar_t const* text) { return text ? to_utf8(std::wstring_view(text)) : std::string(); }

} // namespace velmora::win
