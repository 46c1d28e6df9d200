#include "platform/elevated_step.h"
#include "platform/process_arguments.h"
#include "startup/run_app.h"

int main()
{
    // An elevated start of this program carries one named step of a set-up and nothing else: it
    // must never open the windows or claim the single instance.
    if (auto code = velmora::run_elevated_step(velmora::process_arguments()))
        return *code;
    return velmora::app_main();
}
