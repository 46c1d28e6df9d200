#include "desktop/autostart_commands.h"

namespace velmora {

Result<Json> desktop_get_autostart(Autostart& autostart)
{
    auto enabled = autostart.is_enabled();
    if (!enabled)
        return enabled.error();
    return Json(enabled.value());
}

Result<Json> desktop_set_autostart(Autostart& autostart, bool enable)
{
    auto changed = enable ? autostart.enable() : autostart.disable();
    if (!changed)
        return changed.error();
    return Json(nullptr);
}

} // namespace velmora
