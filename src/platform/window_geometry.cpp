#include "platform/window_geometry.h"

#include "platform/json.h"

namespace velmora {

std::optional<WindowGeometryNotice> WindowGeometryWatch::moved(PhysicalPosition position)
{
    bool first = !m_position;
    if (!first && *m_position == position)
        return std::nullopt;
    m_position = position;
    if (first)
        return std::nullopt;
    return WindowGeometryNotice { window_geometry_event::moved,
        write_json(Json { { "x", position.x }, { "y", position.y } }) };
}

std::optional<WindowGeometryNotice> WindowGeometryWatch::resized(PhysicalSize size)
{
    bool first = !m_size;
    if (!first && *m_size == size)
        return std::nullopt;
    m_size = size;
    if (first)
        return std::nullopt;
    return WindowGeometryNotice { window_geometry_event::resized,
        write_json(Json { { "width", size.width }, { "height", size.height } }) };
}

} // namespace velmora
