#include "startup/config/window_definition.h"

namespace velmora {

std::vector<WindowDefinition> window_definitions()
{
    WindowDefinition main;
    main.label = "main";
    main.page = "index.html";
    main.title = "Velmora";
    main.width = 1200;
    main.height = 820;
    main.min_width = 380;
    main.min_height = 600;
    main.centered = true;

    // A floating capsule: borderless, see-through, above everything, never taking the focus from
    // whatever the user is doing when it appears.
    WindowDefinition island;
    island.label = "island";
    island.page = "index.html#island";
    island.title = "Velmora Island";
    island.width = 560;
    island.height = 220;
    island.x = 0;
    island.y = 8;
    island.resizable = false;
    island.focused = false;
    island.transparent = true;
    // Only what it draws shows and takes clicks; a drag under way gets its whole frame for its drop
    // zone.
    island.shaped_by_content = true;
    island.decorations = false;
    island.always_on_top = true;
    island.skip_taskbar = true;
    island.shadow = false;

    WindowDefinition stage;
    stage.label = "stage";
    stage.page = "index.html#stage";
    stage.title = "Velmora";
    stage.width = 720;
    stage.height = 520;
    stage.min_width = 320;
    stage.min_height = 240;
    stage.transparent = true;
    stage.visible = false;
    stage.decorations = false;
    stage.always_on_top = true;
    stage.skip_taskbar = true;
    stage.shadow = false;

    return { std::move(main), std::move(island), std::move(stage) };
}

} // namespace velmora
