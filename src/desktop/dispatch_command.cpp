#include "desktop/startup_callbacks.h"

namespace velmora {

// No desktop command is handled yet: every granted name is answered "Command <name> not found".
bool dispatch_command(App&, CommandCall&) { return false; }

} // namespace velmora
