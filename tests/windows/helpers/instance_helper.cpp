// A second start of the program in miniature: claims the single instance named by its first
// argument with its whole command line and working directory, and ends with 0 when it was handed
// over, 3 when it found itself first, 2 when the claim failed.

#include "platform/single_instance.h"

#include <windows.h>

#include <shellapi.h>
#include <string>
#include <vector>

namespace {

std::string utf8(wchar_t const* wide)
{
    int const size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.pop_back(); // the terminator
    return text;
}

} // namespace

int main()
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide || count < 2)
        return 2;
    velmora::HandOver start;
    for (int i = 0; i < count; ++i)
        start.arguments.push_back(utf8(wide[i]));
    ::LocalFree(wide);
    wchar_t folder[MAX_PATH + 1];
    DWORD const length = ::GetCurrentDirectoryW(MAX_PATH + 1, folder);
    start.working_directory = utf8(std::wstring(folder, length).c_str());
    auto claim = velmora::claim_single_instance(start.arguments[1], start, [](velmora::HandOver) {});
    if (!claim)
        return 2;
    return claim.value().listener ? 3 : 0;
}
