// Stands in for the NetBird client: appends one line to the file that VELMORA_STAND_IN_LOG names,
// its own path and then each argument as it arrived, separated by tabs, and ends with 0.

#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"

#include <windows.h>

#include <shellapi.h>
#include <string>

int main()
{
    wchar_t log[MAX_PATH * 2];
    if (::GetEnvironmentVariableW(L"VELMORA_STAND_IN_LOG", log, MAX_PATH * 2) == 0)
        return 0;
    wchar_t own[MAX_PATH * 2];
    DWORD const length = ::GetModuleFileNameW(nullptr, own, MAX_PATH * 2);
    std::string line = velmora::win::to_utf8(std::wstring_view(own, length));
    int count = 0;
    velmora::win::LocalMemory<wchar_t*> arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
    for (int i = 1; arguments && i < count; ++i)
        line += "\t" + velmora::win::to_utf8(arguments.get()[i]);
    line += "\n";
    velmora::win::Handle file(::CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    ::WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return 0;
}
