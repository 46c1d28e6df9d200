/*
 * Turns window requests into calls on the windows that the app looks up by label. A missing window
 * makes a request do nothing, except in stage_show, which reports it. Placement follows one path:
 * gather the monitors, let the geometry functions compute, then apply the result to the native
 * window.
 */
#include "desktop/window_commands.h"

#include "desktop/window_geometry.h"

#include <algorithm>
#include <climits>

namespace velmora {

Result<void> stage_show(
    App& app, double width, double height, std::optional<std::int32_t> x, std::optional<std::int32_t> y)
{
    Window* stage = app.window("stage");
    if (!stage)
        return make_error("sin ventana stage");
    Window* island = app.window("island");

    auto& native = stage->native();
    std::vector<MonitorInfo> monitors = native.available_monitors();
    // The primary monitor is asked for only when the island yields none, because the placement
    // prefers the island's monitor.
    std::optional<MonitorInfo> island_monitor = island ? island->native().current_monitor() : std::nullopt;
    std::optional<MonitorInfo> primary = island_monitor ? std::nullopt : native.primary_monitor();

    auto placement = compute_stage_placement({ width, height, x, y }, monitors, island_monitor, primary);
    if (!placement)
        return make_error("sin monitor");

    // The placement's sizes are unsigned, so they are capped at INT32_MAX to keep the casts from
    // turning negative.
    native.set_size({ static_cast<int>(std::min<std::uint32_t>(placement->width, INT32_MAX)),
        static_cast<int>(std::min<std::uint32_t>(placement->height, INT32_MAX)) });
    native.set_position({ placement->x, placement->y });
    native.set_always_on_top(placement->always_on_top);
    // Showing cannot fail on this shell; were it to, focusing would not be attempted.
    native.show();
    native.focus();
    return {};
}

void stage_hide(App& app)
{
    if (Window* stage = app.window("stage"))
        stage->hide();
}

void stage_focus(App& app)
{
    Window* stage = app.window("stage");
    // A hidden stage stays hidden: focusing does not bring it up.
    if (!stage || !stage->is_visible())
        return;
    stage->unminimize();
    stage->focus();
}

void stage_set_anchored(App& app, bool anchored)
{
    if (Window* stage = app.window("stage"))
        stage->native().set_always_on_top(anchored);
}

void reposition_island(App& app)
{
    Window* island = app.window("island");
    Window* main = app.window("main");
    if (!island || !main)
        return;
    // The main window's monitor decides where the island goes, not the one the island is on now.
    std::optional<MonitorInfo> monitor = main->native().current_monitor();
    if (!monitor)
        monitor = island->native().primary_monitor();
    if (!monitor)
        return;
    // Measured at each call, so the centring follows the island's present width: 400 on a 1920 px
    // monitor at x 0 gives x 760.
    PhysicalSize size = island->native().outer_size();
    island->native().set_position(island_top_centre(*monitor, size.width));
}

void desktop_show_main(App& app)
{
    if (Window* main = app.window("main")) {
        main->unminimize();
        main->show();
        main->focus();
    }
}

Result<void> desktop_toggle_fullscreen(Window& window)
{
    return window.native().set_fullscreen(!window.native().is_fullscreen());
}

} // namespace velmora
