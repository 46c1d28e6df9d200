#include "desktop/desktop_events.h"
#include "desktop/desktop_state.h"
#include "desktop/startup_callbacks.h"

namespace velmora {

// A close request only hides the window: the program ends through the tray's "Salir". Where no
// tray icon is shown there is no "Salir", so closing the main window ends the program instead.
void handle_window_event(App& app, Window& window, WindowEvent const& event)
{
    if (event.kind() != WindowEventKind::close_requested)
        return;
    event.prevent_close();
    if (window.label() == "main") {
        auto* services = app.state<DesktopState>();
        if (!services || !services->tray_shown()) {
            app.exit(0);
            return;
        }
    }
    window.hide();
    if (window.label() == "stage")
        app.emit(desktop_event::stage_closed, nullptr);
}

} // namespace velmora
