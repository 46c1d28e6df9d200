// The program's elevated start in miniature: whatever the real program does first with its command
// line, this does alone. Copied beside a stand-in client, it runs the mesh service set-up from
// there, as the real program does from its own folder.

#include "platform/elevated_step.h"
#include "platform/process_arguments.h"
#include "platform/windows/mesh_platform_windows.h"

int main()
{
    // Names the step, so the file that registers it is linked in (a no-op when it already is).
    velmora::register_elevated_step(velmora::mesh_service_step_name, &velmora::set_up_mesh_service_elevated);
    return velmora::run_elevated_step(velmora::process_arguments()).value_or(3);
}
