#include "desktop/desktop_state.h"

#include "platform/mesh_platform.h"
#include "platform/program_path.h"

namespace velmora {

DesktopState::DesktopState()
    : mesh(std::make_unique<MeshService>(create_mesh_platform()))
    , credentials(create_credential_store())
    , registry(create_registry())
{
    if (auto path = current_program_path())
        autostart = create_autostart("Velmora", path.value());
}

} // namespace velmora
