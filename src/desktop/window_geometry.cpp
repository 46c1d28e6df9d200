/*
 * Computes window positions and the island's hot state from plain numbers. Sums are done in 64
 * bits and clamped to 32 on the way out, while floating-point products go through the saturating
 * conversions. The stage placement first chooses a monitor, then sizes the stage for it, then
 * positions it by one of two rules. The tracker is the one part with state: it remembers the last
 * hot value so that a poll reports changes and not repeats.
 */
#include "desktop/window_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

std::int32_t saturate_to_i32(double value)
{
    if (std::isnan(value))
        return 0;
    value = std::trunc(value);
    // The limits are tested before the cast because converting an out-of-range double to an
    // integer is undefined behaviour.
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

std::uint32_t saturate_to_u32(double value)
{
    if (std::isnan(value) || value <= 0)
        return 0;
    value = std::trunc(value);
    if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

namespace {

// 64-bit so edges far out on the virtual screen cannot overflow before clamping.
bool monitor_holds(MonitorInfo const& monitor, std::int64_t x, std::int64_t y)
{
    // The far edges are excluded: a monitor at x 0 with width 1920 holds 1919 but not 1920, which
    // belongs to a neighbour starting there.
    return monitor.position.x <= x && x < std::int64_t { monitor.position.x } + monitor.size.width
        && monitor.position.y <= y && y < std::int64_t { monitor.position.y } + monitor.size.height;
}

std::int32_t clamp_to_i32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::optional<StagePlacement> compute_stage_placement(StageRequest const& request,
    std::span<MonitorInfo const> monitors, std::optional<MonitorInfo> const& island_monitor,
    std::optional<MonitorInfo> const& primary_monitor)
{
    MonitorInfo const* chosen = nullptr;
    bool anchored = false;
    if (request.x && request.y) {
        // Each monitor is tried with its own scale, and the first match wins. With x 100, width
        // 800 and scale 1.5, the tested x is 100 + 600 = 700.
        for (auto const& monitor : monitors) {
            // The test point uses the requested size as given, before the minimums.
            std::int64_t px = std::int64_t { *request.x } + saturate_to_i32(request.width * monitor.scale_factor * 0.5);
            std::int64_t py
                = std::int64_t { *request.y } + saturate_to_i32(request.height * monitor.scale_factor * 0.5);
            if (monitor_holds(monitor, px, py)) {
                chosen = &monitor;
                anchored = true;
                break;
            }
        }
    }
    // A request without both coordinates, or whose centre is on no monitor, ends up here, and any
    // coordinates it had are ignored from now on.
    if (!chosen) {
        if (island_monitor)
            chosen = &*island_monitor;
        else if (primary_monitor)
            chosen = &*primary_monitor;
        else
            return std::nullopt;
    }

    MonitorInfo const& m = *chosen;
    double const scale = m.scale_factor;
    StagePlacement placement;
    // The minimum applies in logical pixels before scaling, the cap in physical pixels after it,
    // so the cap wins on a small monitor. A width of 200 at scale 2 becomes 640; on a monitor 600
    // px wide it is cut to 540.
    placement.width
        = saturate_to_u32(std::min(std::max(request.width, stage_min_width) * scale, stage_width_cap * m.size.width));
    placement.height = saturate_to_u32(
        std::min(std::max(request.height, stage_min_height) * scale, stage_height_cap * m.size.height));

    // The size was capped against the whole monitor, but the position is held inside the work
    // area. With a work area from 0 to 1920 and a stage 800 wide, a requested x of 1500 becomes
    // 1120.
    if (anchored) {
        auto const& wa_pos = m.work_area_position;
        auto const& wa_size = m.work_area_size;
        // When the stage is larger than the work area, the work area's left or top edge wins.
        std::int64_t x = std::max<std::int64_t>(
            wa_pos.x, std::min<std::int64_t>(*request.x, std::int64_t { wa_pos.x } + wa_size.width - placement.width));
        std::int64_t y = std::max<std::int64_t>(wa_pos.y,
            std::min<std::int64_t>(*request.y, std::int64_t { wa_pos.y } + wa_size.height - placement.height));
        placement.x = clamp_to_i32(x);
        placement.y = clamp_to_i32(y);
        placement.always_on_top = false;
    } else {
        // A spare of -5 gives a half of -3, where plain integer division would give -2.
        std::int64_t spare = std::int64_t { m.size.width } - placement.width;
        // Halving rounds down, also when the stage is wider than the monitor.
        std::int64_t half = spare >= 0 ? spare / 2 : -((-spare + 1) / 2);
        placement.x = clamp_to_i32(std::int64_t { m.position.x } + half);
        placement.y = clamp_to_i32(std::int64_t { m.position.y } + saturate_to_i32(stage_centred_top_offset * scale));
        placement.always_on_top = true;
    }
    return placement;
}

PhysicalPosition island_top_centre(MonitorInfo const& monitor, std::int32_t island_outer_width)
{
    // Halving rounds toward zero here, as integer division does.
    std::int64_t offset = (std::int64_t { monitor.size.width } - island_outer_width) / 2;
    // An island 5 px wider than its monitor gets an offset of -2, unlike the stage's -3.
    return PhysicalPosition {
        clamp_to_i32(std::int64_t { monitor.position.x } + offset),
        clamp_to_i32(std::int64_t { monitor.position.y } + saturate_to_i32(island_top_offset * monitor.scale_factor)),
    };
}

bool hot_zone_contains(PhysicalPosition cursor, PhysicalPosition island, PhysicalSize island_size)
{
    // The margin widens the island on all four sides, and both ends count: an island at x 100 with
    // width 200 is hot from 60 to 340.
    std::int64_t const left = std::int64_t { island.x } - hot_zone_margin;
    std::int64_t const right = std::int64_t { island.x } + island_size.width + hot_zone_margin;
    std::int64_t const top = std::int64_t { island.y } - hot_zone_margin;
    std::int64_t const bottom = std::int64_t { island.y } + island_size.height + hot_zone_margin;
    return left <= cursor.x && cursor.x <= right && top <= cursor.y && cursor.y <= bottom;
}

std::optional<bool> HotZoneTracker::step(HotZoneProbe& probe)
{
    // Hot has to be proved afresh on each step. A released button, a focused main window, a
    // missing island or a failed query leaves it false, which also ends an earlier hot state.
    bool hot = false;
    if (probe.pointer_button_held()) {
        // An unknown focus counts as not focused, so a missing main window does not block the hot
        // zone.
        bool const focused = probe.main_focused().value_or(false);
        if (!focused && probe.island_exists()) {
            auto cursor = probe.cursor();
            auto position = probe.island_outer_position();
            auto size = probe.island_outer_size();
            hot = cursor && position && size && hot_zone_contains(*cursor, *position, *size);
        }
    }
    if (hot == m_last)
        return std::nullopt;
    m_last = hot;
    return hot;
}

} // namespace velmora
