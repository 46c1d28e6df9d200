#include "desktop/startup_callbacks.h"

namespace velmora {

// Until closing hides windows and the tray offers "Salir", closing the main window is the one way
// to end the program, so it ends it.
void handle_window_event(App& app, Window& window, WindowEvent const& event)
{
    if (event.kind() == WindowEventKind::close_requested && window.label() == "main") {
        event.prevent_close();
        app.exit(0);
    }
}

} // namespace velmora
