#pragma once

// The desktop's long-lived objects. Registered at start, before the event loop runs: the services
// that need no display are made then; the setup hook adds those that need the display and the
// toolkit (shortcuts, tray, clipboard) on the loop thread, which alone reads them afterwards.

#include "desktop/clipboard_commands.h"
#include "desktop/io_worker.h"
#include "mesh/mesh_service.h"
#include "platform/app.h"
#include "platform/autostart.h"
#include "platform/clipboard.h"
#include "platform/credential_store.h"
#include "platform/global_shortcuts.h"
#include "platform/registry.h"
#include "platform/task_pool.h"
#include "platform/tray.h"

#include <memory>

namespace velmora {

struct DesktopState {
    static constexpr char const* type_name = "app_lib::DesktopState";

    DesktopState();

    TaskPool tasks; // stage_open_with_system
    DesktopIoWorker io; // file reads and the screen capture, in call order
    std::unique_ptr<MeshService> mesh;
    std::unique_ptr<CredentialStore> credentials;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<Autostart> autostart; // none when the program's own path cannot be read

    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::unique_ptr<Tray> tray;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<ClipboardAutomation> automation;

    // Without a shown tray icon there is no "Salir": closing the main window must end the program.
    bool tray_shown() const { return tray && tray->is_shown(); }
};

} // namespace velmora
