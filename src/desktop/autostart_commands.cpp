/*
 * Asks the autostart service on each call, answering with a JSON boolean for its state and null
 * after a change.
 */
#include "desktop/autostart_commands.h"

namespace velmora {

Result<Json> desktop_get_autostart(Autostart& autostart)
{
    VELMORA_TRY(bool enabled, autostart.is_enabled());
    return Json(enabled);
}

Result<Json> desktop_set_autostart(Autostart& autostart, bool enable)
{
    VELMORA_TRY_VOID(enable ? autostart.enable() : autostart.disable());
    return Json(nullptr);
}

} // namespace velmora
