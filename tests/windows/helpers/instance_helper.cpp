// A second start of the program in miniature: claims the single instance named by its first
// argument with its whole command line and working directory, and ends with 0 when it was handed
// over, 3 when it found itself first, 2 when the claim failed.

#include "platform/process_arguments.h"
#include "platform/single_instance.h"

int main()
{
    velmora::HandOver const start { velmora::process_arguments(), velmora::process_working_directory() };
    if (start.arguments.size() < 2)
        return 2;
    auto claim = velmora::claim_single_instance(start.arguments[1], start, [](velmora::HandOver) {});
    if (!claim)
        return 2;
    return claim.value().listener ? 3 : 0;
}
