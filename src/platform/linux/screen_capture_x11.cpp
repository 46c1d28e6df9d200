#if !defined(__linux__)
#    error "This file is the Linux implementation of platform/screen_capture.h"
#endif

// The root window of the X display, read over XCB: its errors come back as values, so nothing here
// goes through Xlib's process-wide error handler, and the connection is this object's own, so a
// capture may run on any thread. Needs: libxcb1-dev, libxcb-randr0-dev (xcb, xcb-randr).

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "platform/screen_capture.h"

namespace velmora {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template<typename T>
using ReplyPtr = std::unique_ptr<T, FreeReply>;

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using ConnectionPtr = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// How the root visual's pixels are laid out in an image.
struct PixelFormat {
    std::uint8_t bits_per_pixel { 0 };
    std::uint8_t scanline_pad { 0 };
    bool most_significant_first { false };
    std::uint32_t masks[3] { 0, 0, 0 };
};

std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    std::uint32_t const top = mask >> shift;
    std::uint32_t const value = (pixel & mask) >> shift;
    return std::uint8_t(top == 255 ? value : value * 255 / top);
}

class XcbScreenCapture final : public ScreenCapture {
public:
    XcbScreenCapture(ConnectionPtr connection, xcb_screen_t* screen)
        : m_connection(std::move(connection))
        , m_screen(screen)
    { }

    std::optional<ForegroundWindow> foreground_window() override
    {
        xcb_atom_t const active = atom("_NET_ACTIVE_WINDOW");
        if (active == XCB_ATOM_NONE)
            return std::nullopt;
        auto const window = cardinal_property(m_screen->root, active, XCB_ATOM_WINDOW);
        if (!window || *window == XCB_WINDOW_NONE)
            return std::nullopt;
        ForegroundWindow result;
        xcb_atom_t const pid_atom = atom("_NET_WM_PID");
        if (pid_atom != XCB_ATOM_NONE) {
            auto const pid = cardinal_property(*window, pid_atom, XCB_ATOM_CARDINAL);
            result.own_process = pid && *pid == std::uint32_t(::getpid());
        }
        result.rect = window_rect(*window);
        return result;
    }

    std::optional<PointerPosition> pointer_position() override
    {
        ReplyPtr<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(conn(), xcb_query_pointer(conn(), m_screen->root), nullptr));
        if (!reply)
            return std::nullopt;
        return PointerPosition { double(reply->root_x), double(reply->root_y) };
    }

    Result<std::vector<ScreenMonitor>> monitors() override
    {
        std::vector<ScreenMonitor> result;
        xcb_query_extension_reply_t const* randr = xcb_get_extension_data(conn(), &xcb_randr_id);
        if (randr && randr->present) {
            // The monitors request is RandR 1.5; the server must hear the version the client speaks.
            std::free(xcb_randr_query_version_reply(conn(), xcb_randr_query_version(conn(), 1, 5), nullptr));
            ReplyPtr<xcb_randr_get_monitors_reply_t> reply(
                xcb_randr_get_monitors_reply(conn(), xcb_randr_get_monitors(conn(), m_screen->root, 1), nullptr));
            if (reply) {
                auto it = xcb_randr_get_monitors_monitors_iterator(reply.get());
                for (; it.rem; xcb_randr_monitor_info_next(&it)) {
                    xcb_randr_monitor_info_t const* info = it.data;
                    ScreenRect const area { info->x, info->y, info->x + info->width, info->y + info->height };
                    result.push_back({ area, info->primary != 0 });
                }
            }
        }
        // Without RandR 1.5 (or with no monitor reported) the screen is one monitor.
        if (result.empty() && m_screen->width_in_pixels > 0 && m_screen->height_in_pixels > 0)
            result.push_back({ { 0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels }, true });
        return result;
    }

    Result<RgbImage> capture(ScreenRect const& wanted) override
    {
        ScreenRect const area { std::max<std::int32_t>(wanted.left, 0), std::max<std::int32_t>(wanted.top, 0),
            std::min<std::int32_t>(wanted.right, m_screen->width_in_pixels),
            std::min<std::int32_t>(wanted.bottom, m_screen->height_in_pixels) };
        if (area.right <= area.left || area.bottom <= area.top)
            return make_error("la zona del monitor queda fuera de la pantalla");
        auto format = pixel_format();
        if (!format)
            return make_error("formato de píxeles de la pantalla no admitido");

        RgbImage image;
        image.width = std::uint32_t(area.right - area.left);
        image.height = std::uint32_t(area.bottom - area.top);
        image.pixels.resize(std::size_t(image.width) * image.height * 3);
        // In bands, so no single reply grows past a few megabytes.
        std::uint32_t const band = std::max<std::uint32_t>(1, (4u << 20) / (image.width * 4));
        for (std::uint32_t top = 0; top < image.height; top += band) {
            std::uint32_t const rows = std::min(band, image.height - top);
            xcb_generic_error_t* error = nullptr;
            ReplyPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(conn(),
                xcb_get_image(conn(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, std::int16_t(area.left),
                    std::int16_t(area.top + std::int32_t(top)), std::uint16_t(image.width), std::uint16_t(rows), ~0u),
                &error));
            if (!reply) {
                std::string text = "no se pudo leer la imagen de la pantalla (error X "
                    + std::to_string(error ? error->error_code : 0) + ")";
                std::free(error);
                return make_error(std::move(text));
            }
            convert_rows(*format, xcb_get_image_data(reply.get()), std::size_t(xcb_get_image_data_length(reply.get())),
                image, top, rows);
        }
        return image;
    }

private:
    xcb_connection_t* conn() const { return m_connection.get(); }

    xcb_atom_t atom(char const* name)
    {
        ReplyPtr<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(conn(), xcb_intern_atom(conn(), 1, std::uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::optional<std::uint32_t> cardinal_property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        ReplyPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(conn(), xcb_get_property(conn(), 0, window, property, type, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return std::nullopt;
        std::uint32_t value = 0;
        std::memcpy(&value, xcb_get_property_value(reply.get()), 4);
        return value;
    }

    std::optional<ScreenRect> window_rect(xcb_window_t window)
    {
        ReplyPtr<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(conn(), xcb_get_geometry(conn(), window), nullptr));
        if (!geometry)
            return std::nullopt;
        ReplyPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            conn(), xcb_translate_coordinates(conn(), window, m_screen->root, 0, 0), nullptr));
        if (!origin)
            return std::nullopt;
        return ScreenRect { origin->dst_x, origin->dst_y, origin->dst_x + geometry->width,
            origin->dst_y + geometry->height };
    }

    std::optional<PixelFormat> pixel_format() const
    {
        PixelFormat format;
        xcb_setup_t const* setup = xcb_get_setup(conn());
        format.most_significant_first = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
            if (it.data->depth == m_screen->root_depth) {
                format.bits_per_pixel = it.data->bits_per_pixel;
                format.scanline_pad = it.data->scanline_pad;
            }
        }
        for (auto depths = xcb_screen_allowed_depths_iterator(m_screen); depths.rem; xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == m_screen->root_visual) {
                    format.masks[0] = visuals.data->red_mask;
                    format.masks[1] = visuals.data->green_mask;
                    format.masks[2] = visuals.data->blue_mask;
                }
            }
        }
        bool const supported
            = format.bits_per_pixel == 16 || format.bits_per_pixel == 24 || format.bits_per_pixel == 32;
        if (!supported || format.scanline_pad == 0 || !format.masks[0] || !format.masks[1] || !format.masks[2])
            return std::nullopt;
        return format;
    }

    static void convert_rows(PixelFormat const& format, std::uint8_t const* data, std::size_t length, RgbImage& image,
        std::uint32_t top, std::uint32_t rows)
    {
        std::size_t const bytes_per_pixel = format.bits_per_pixel / 8;
        std::size_t const pad = format.scanline_pad;
        std::size_t const stride = (std::size_t(image.width) * format.bits_per_pixel + pad - 1) / pad * pad / 8;
        for (std::uint32_t row = 0; row < rows && (row + 1) * stride <= length; ++row) {
            std::uint8_t const* in = data + row * stride;
            std::uint8_t* out = image.pixels.data() + (std::size_t(top + row) * image.width) * 3;
            for (std::uint32_t x = 0; x < image.width; ++x, in += bytes_per_pixel, out += 3) {
                std::uint32_t pixel = 0;
                for (std::size_t b = 0; b < bytes_per_pixel; ++b) {
                    std::size_t const index = format.most_significant_first ? b : bytes_per_pixel - 1 - b;
                    pixel = (pixel << 8) | in[index];
                }
                out[0] = channel(pixel, format.masks[0]);
                out[1] = channel(pixel, format.masks[1]);
                out[2] = channel(pixel, format.masks[2]);
            }
        }
    }

    ConnectionPtr m_connection;
    xcb_screen_t* m_screen;
};

} // namespace

Result<std::unique_ptr<ScreenCapture>> create_screen_capture()
{
    int screen_number = 0;
    ConnectionPtr connection(xcb_connect(nullptr, &screen_number));
    if (!connection || xcb_connection_has_error(connection.get()))
        return make_error("no se pudo conectar con la pantalla X");
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screen_number && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return make_error("no se encontró ningún monitor");
    xcb_screen_t* screen = it.data;
    return std::unique_ptr<ScreenCapture>(new XcbScreenCapture(std::move(connection), screen));
}

} // namespace velmora
