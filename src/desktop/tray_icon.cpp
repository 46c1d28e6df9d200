#include "desktop/tray_icon.h"

namespace velmora {

bool rgba_size_matches(std::size_t byte_count, std::uint32_t width, std::uint32_t height)
{
    std::size_t pixels = 0;
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<std::size_t>(width), static_cast<std::size_t>(height), &pixels)
        || __builtin_mul_overflow(pixels, std::size_t { 4 }, &bytes))
        return false;
    return bytes == byte_count;
}

Result<Json> desktop_set_tray_icon(RgbaImage const& image, IconTarget* tray, IconTarget* main_window)
{
    if (!rgba_size_matches(image.rgba.size(), image.width, image.height))
        return make_error(invalid_rgba_text);
    if (tray)
        (void)tray->set_icon(image);
    // A window icon needs at least one pixel; an empty image leaves the window's icon as it is.
    if (main_window && image.width > 0 && image.height > 0)
        (void)main_window->set_icon(image);
    return Json(nullptr);
}

} // namespace velmora
