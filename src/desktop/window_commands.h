#pragma once

// What the host does with its three windows on the web UI's request. Loop thread only.

#include "platform/app.h"

#include <cstdint>
#include <optional>

namespace velmora {

// Sizes, places, shows and focuses the stage. Fails with "sin ventana stage" or "sin monitor"
// (nothing changed).
Result<void> stage_show(
    App& app, double width, double height, std::optional<std::int32_t> x, std::optional<std::int32_t> y);
void stage_hide(App& app);
void stage_focus(App& app);
void stage_set_anchored(App& app, bool anchored);
void reposition_island(App& app);
void desktop_show_main(App& app);
Result<void> desktop_toggle_fullscreen(Window& window);

} // namespace velmora
