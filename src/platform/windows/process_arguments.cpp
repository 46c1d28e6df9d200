#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: the command line from GetCommandLineW, split by CommandLineToArgvW (shell32) as every
// program's start-up code splits it, and the working folder from GetCurrentDirectoryW. UTF-16 that
// is not valid (a lone surrogate) becomes U+FFFD on the way to UTF-8.

#include "platform/process_arguments.h"

#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"

#include <windows.h>

#include <shellapi.h>

namespace velmora {

std::vector<std::string> process_arguments()
{
    int count = 0;
    win::LocalMemory<wchar_t*> arguments(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> result;
    if (!arguments)
        return result;
    result.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        result.push_back(win::to_utf8(arguments.get()[i]));
    return result;
}

std::string process_working_directory()
{
    DWORD const needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0)
        return {};
    std::wstring buffer(needed, L'\0');
    DWORD const length = GetCurrentDirectoryW(needed, buffer.data());
    if (length == 0 || length >= needed)
        return {};
    buffer.resize(length);
    return win::to_utf8(buffer);
}

} // namespace velmora
