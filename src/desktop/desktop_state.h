#pragma once

// What the setup hook builds and the rest of the run needs: the tray and the global shortcuts.
// Registered empty at start; filled on the loop thread by the setup hook, read there afterwards.

#include "platform/app.h"
#include "platform/global_shortcuts.h"
#include "platform/tray.h"

#include <functional>
#include <memory>

namespace velmora {

struct DesktopState {
    static constexpr char const* type_name = "app_lib::DesktopState";

    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::unique_ptr<Tray> tray;
    // The copy-and-read worker of the read-aloud shortcut; runs on a thread of its own.
    std::function<void(App)> read_aloud_worker;

    // Without a shown tray icon there is no "Salir": closing the main window must end the program.
    bool tray_shown() const { return tray && tray->is_shown(); }
};

} // namespace velmora
