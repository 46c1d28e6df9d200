/*
 * Brings a window to the front through FrontableWindow; the command replies null even without a
 * window.
 */
#include "desktop/show_main.h"

namespace velmora {

void show_main_window(FrontableWindow* main)
{
    if (!main)
        return;
    (void)main->unminimize();
    (void)main->show();
    (void)main->set_focus();
}

Result<Json> desktop_show_main(FrontableWindow* main)
{
    show_main_window(main);
    return Json(nullptr);
}

} // namespace velmora
