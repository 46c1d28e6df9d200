#pragma once

// The desktop's long-lived objects. Registered at start, before the event loop runs: the services
// that need no display are made then; the setup hook adds those that need the display and the
// toolkit (shortcuts, tray, clipboard) on the loop thread, which alone reads them afterwards.
// Every part of the system a command reaches comes through here, so a desktop built from fakes
// keeps a test's commands off the real system.

#include "desktop/clipboard_commands.h"
#include "desktop/desktop_services.h"
#include "desktop/io_worker.h"
#include "desktop/link_commands.h"
#include "mesh/mesh_service.h"
#include "platform/app.h"
#include "platform/app_source.h"
#include "platform/autostart.h"
#include "platform/clipboard.h"
#include "platform/credential_store.h"
#include "platform/file_manager_verbs.h"
#include "platform/global_shortcuts.h"
#include "platform/registry.h"
#include "platform/screen_capture.h"
#include "platform/system_open.h"
#include "platform/task_pool.h"
#include "platform/tray.h"

#include <functional>
#include <memory>
#include <string>

namespace velmora {

// The services made before the loop runs. The program's are the system's own
// (system_desktop_services()); a test's are fakes.
struct DesktopServices {
    std::unique_ptr<MeshService> mesh;
    std::unique_ptr<CredentialStore> credentials;
    std::unique_ptr<Registry> registry;
    // The file managers' own verbs; none where they read them from the registry (Windows).
    std::unique_ptr<FileManagerVerbs> file_manager_verbs;
    std::unique_ptr<Autostart> autostart; // none when the program's own path cannot be read
    AppSource* apps { nullptr }; // never null; outlives the state
    SystemOpener* opener { nullptr }; // never null; outlives the state
    std::function<Result<std::unique_ptr<ScreenCapture>>()> open_screen;
    std::function<Result<std::string>()> program_path; // what the context menu entry starts
    std::function<MediaDownloadServices()> media_downloads; // called on a worker of the pool
    Sleeper sleep; // the clipboard's waits between retries
};

DesktopServices system_desktop_services();

struct DesktopState {
    static constexpr char const* type_name = "app_lib::DesktopState";

    DesktopState();
    explicit DesktopState(DesktopServices services);

    TaskPool tasks; // stage_open_with_system
    DesktopIoWorker io; // file reads and the screen capture, in call order
    std::unique_ptr<MeshService> mesh;
    std::unique_ptr<CredentialStore> credentials;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<FileManagerVerbs> file_manager_verbs; // none: the verbs are the registry's keys
    std::unique_ptr<Autostart> autostart; // none when the program's own path cannot be read
    AppSource& apps;
    SystemOpener& opener;
    std::function<Result<std::unique_ptr<ScreenCapture>>()> open_screen;
    std::function<Result<std::string>()> program_path;
    std::function<MediaDownloadServices()> media_downloads;
    Sleeper sleep;

    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::unique_ptr<Tray> tray;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<ClipboardAutomation> automation;

    // Without a shown tray icon there is no "Salir": closing the main window must end the program.
    bool tray_shown() const { return tray && tray->is_shown(); }
};

} // namespace velmora
