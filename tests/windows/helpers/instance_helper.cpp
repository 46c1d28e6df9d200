// A second start of the program in miniature: claims the single instance named by its first
// argument with its whole command line and working directory, and ends with 0 when it was handed
// over, 3 when it found itself first, 2 when the claim failed.

#include "platform/single_instance.h"
#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"

#include <windows.h>

#include <shellapi.h>
#include <string>
#include <vector>

int main()
{
    int count = 0;
    velmora::win::LocalMemory<wchar_t*> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!wide || count < 2)
        return 2;
    velmora::HandOver start;
    for (int i = 0; i < count; ++i)
        start.arguments.push_back(velmora::win::to_utf8(wide.get()[i]));
    wchar_t folder[MAX_PATH + 1];
    DWORD const length = ::GetCurrentDirectoryW(MAX_PATH + 1, folder);
    start.working_directory = velmora::win::to_utf8(std::wstring_view(folder, length));
    auto claim = velmora::claim_single_instance(start.arguments[1], start, [](velmora::HandOver) {});
    if (!claim)
        return 2;
    return claim.value().listener ? 3 : 0;
}
