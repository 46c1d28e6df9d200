#pragma once

// The image that the web UI draws for the tray icon and the main window.

#include "platform/json.h"
#include "platform/result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// Four bytes per pixel (red, green, blue, alpha), row by row from the top.
struct RgbaImage {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
};

// Something that shows an icon: the tray icon, a window.
class IconTarget {
public:
    virtual ~IconTarget() = default;
    virtual Result<void> set_icon(RgbaImage const& image) = 0;
};

inline constexpr char invalid_rgba_text[] = "dimensiones RGBA inválidas";

// Whether `byte_count` is width x height x 4, without the product overflowing.
bool rgba_size_matches(std::size_t byte_count, std::uint32_t width, std::uint32_t height);

// Command body of `desktop_set_tray_icon`; `tray` and `main_window` are null when absent. Only a
// wrong byte count is reported; the icon changes themselves are best effort.
Result<Json> desktop_set_tray_icon(RgbaImage const& image, IconTarget* tray, IconTarget* main_window);

} // namespace velmora
