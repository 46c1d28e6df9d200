#pragma once

// The helper programs of the Windows tests are built beside the test program.

#include <windows.h>

#include <string>

namespace velmora::testing {

inline std::wstring helper_path(std::wstring const& name)
{
    wchar_t own[MAX_PATH];
    DWORD const length = ::GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring folder(own, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

} // namespace velmora::testing
