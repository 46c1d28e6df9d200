#pragma once

// A window's moves and resizes as its own page hears of them: "shell:window-moved" {"x", "y"} (the
// outer position) and "shell:window-resized" {"width", "height"} (the inner size), physical pixels
// like the drag events. The toolkits report a configure or a move for many reasons that change
// nothing (a restack, a focus change, the same size asked again), so only a changed value is told.
// Loop thread only.

#include "platform/window.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

namespace window_geometry_event {
inline constexpr std::string_view moved = "shell:window-moved";
inline constexpr std::string_view resized = "shell:window-resized";
} // namespace window_geometry_event

inline constexpr std::array<std::string_view, 2> window_geometry_events {
    window_geometry_event::moved,
    window_geometry_event::resized,
};

struct WindowGeometryNotice {
    std::string_view event;
    std::string payload_json;
    bool operator==(WindowGeometryNotice const&) const = default;
};

class WindowGeometryWatch {
public:
    WindowGeometryWatch() = default;
    // Where the window is as it is made: a backend that raises no event for its starting point
    // (Win32 makes a window before its events have anywhere to go) still tells its first move.
    WindowGeometryWatch(PhysicalPosition position, PhysicalSize size)
        : m_position(position)
        , m_size(size)
    { }

    // Without a starting point, the first value seen is it: nothing moved yet.
    std::optional<WindowGeometryNotice> moved(PhysicalPosition position);
    std::optional<WindowGeometryNotice> resized(PhysicalSize size);

private:
    std::optional<PhysicalPosition> m_position;
    std::optional<PhysicalSize> m_size;
};

} // namespace velmora
