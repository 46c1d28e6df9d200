/*
 * Collects the system's own services in a DesktopServices and moves them into the state. The
 * default constructor delegates to the one that takes services, so a real desktop and one made of
 * fakes are built by the same code. The shortcuts, tray, clipboard and automation are not set here
 * and start out null.
 */
#include "desktop/desktop_state.h"

#include "platform/mesh_platform.h"
#include "platform/program_path.h"

namespace velmora {

DesktopServices system_desktop_services()
{
    DesktopServices services;
    services.mesh = std::make_unique<MeshService>(create_mesh_platform());
    services.credentials = create_credential_store();
    services.registry = create_registry();
    services.file_manager_verbs = create_file_manager_verbs();
    // A failed lookup only leaves autostart null. program_path below stores the function, not this
    // result, so its callers get the error themselves.
    if (auto path = current_program_path())
        services.autostart = create_autostart("Velmora", path.value());
    services.apps = &system_app_source();
    services.opener = &system_opener();
    services.open_screen = create_screen_capture;
    services.program_path = current_program_path;
    services.media_downloads = system_media_download_services;
    services.sleep = system_sleeper();
    return services;
}

DesktopState::DesktopState()
    : DesktopState(system_desktop_services())
{ }

DesktopState::DesktopState(DesktopServices services)
    : mesh(std::move(services.mesh))
    , credentials(std::move(services.credentials))
    , registry(std::move(services.registry))
    , file_manager_verbs(std::move(services.file_manager_verbs))
    , autostart(std::move(services.autostart))
    , apps(*services.apps)
    , opener(*services.opener)
    , open_screen(std::move(services.open_screen))
    , program_path(std::move(services.program_path))
    , media_downloads(std::move(services.media_downloads))
    , sleep(std::move(services.sleep))
{ }

} // namespace velmora
