#pragma once

#include "platform/autostart.h"
#include "platform/json.h"
#include "platform/result.h"

namespace velmora {

// Command bodies: `desktop_get_autostart`, `desktop_set_autostart` (enable: bool). The host keeps
// no setting of its own; the service is asked each time.
Result<Json> desktop_get_autostart(Autostart& autostart);
Result<Json> desktop_set_autostart(Autostart& autostart, bool enable);

} // namespace velmora
