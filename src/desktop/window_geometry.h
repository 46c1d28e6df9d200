#pragma once

// The arithmetic behind the stage's and the island's placement and the island's hot zone, as pure
// functions over monitor records, so every rule is testable without a window system. Physical
// pixels throughout, except the stage's requested size (logical pixels).

#include "platform/window.h"

#include <cstdint>
#include <optional>
#include <span>

namespace velmora {

// Float to pixel conversions: truncate toward zero and saturate (not-a-number gives 0).
std::int32_t saturate_to_i32(double value);
std::uint32_t saturate_to_u32(double value);

struct StageRequest {
    double width { 0 }; // logical px
    double height { 0 }; // logical px
    std::optional<std::int32_t> x;
    std::optional<std::int32_t> y;
};

struct StagePlacement {
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
    std::int32_t x { 0 };
    std::int32_t y { 0 };
    bool always_on_top { false };
    bool operator==(StagePlacement const&) const = default;
};

inline constexpr double stage_min_width = 320;
inline constexpr double stage_min_height = 240;
inline constexpr double stage_width_cap = 0.9;
inline constexpr double stage_height_cap = 0.85;
inline constexpr double stage_centred_top_offset = 50;
inline constexpr double island_top_offset = 10;
inline constexpr std::int64_t hot_zone_margin = 40;

// Anchored at the requested point when both coordinates are given and the requested centre lies on
// a monitor; otherwise centred near the top of the island's monitor, else the primary one. Nothing
// when there is no monitor to centre on.
std::optional<StagePlacement> compute_stage_placement(StageRequest const& request,
    std::span<MonitorInfo const> monitors, std::optional<MonitorInfo> const& island_monitor,
    std::optional<MonitorInfo> const& primary_monitor);

// The island centred on the monitor's full width, 10 logical px below its top edge. Wider than the
// monitor gives a negative offset, so its middle stays on the monitor's middle.
PhysicalPosition island_top_centre(MonitorInfo const& monitor, std::int32_t island_outer_width);

// What one poll cycle may ask. The poller asks nothing beyond the buttons while none is held.
class HotZoneProbe {
public:
    virtual ~HotZoneProbe() = default;
    virtual bool pointer_button_held() = 0; // left or right
    virtual std::optional<bool> main_focused() = 0; // nothing: no main, or the query failed
    virtual bool island_exists() = 0;
    virtual std::optional<PhysicalPosition> cursor() = 0;
    virtual std::optional<PhysicalPosition> island_outer_position() = 0;
    virtual std::optional<PhysicalSize> island_outer_size() = 0;
};

bool hot_zone_contains(PhysicalPosition cursor, PhysicalPosition island, PhysicalSize island_size);

// The island's hot state over successive cycles; false at start, so the first change is a true.
class HotZoneTracker {
public:
    // The state to announce to the island, when it differs from the last one announced.
    std::optional<bool> step(HotZoneProbe& probe);
    bool last() const { return m_last; }

private:
    bool m_last { false };
};

} // namespace velmora
