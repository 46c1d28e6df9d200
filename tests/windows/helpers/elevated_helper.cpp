// The program's elevated start in miniature: whatever the real program does first with its command
// line, this does alone. Copied beside a stand-in client, it runs the mesh service set-up from
// there, as the real program does from its own folder.

#include "platform/elevated_step.h"
#include "platform/windows/mesh_platform_windows.h"
#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"

#include <windows.h>

#include <shellapi.h>

int main()
{
    int count = 0;
    velmora::win::LocalMemory<wchar_t*> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; ++i)
        arguments.push_back(velmora::win::to_utf8(wide.get()[i]));
    // Names the step, so the file that registers it is linked in (a no-op when it already is).
    velmora::register_elevated_step(velmora::mesh_service_step_name, &velmora::set_up_mesh_service_elevated);
    return velmora::run_elevated_step(arguments).value_or(3);
}
