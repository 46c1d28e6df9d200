#if !defined(_WIN32)
#    error "This file is the Windows implementation of platform/screen_capture.h"
#endif

// Windows: the foreground window, the cursor and the monitors (user32), and a GDI copy of one area
// of the screen (gdi32). Coordinates are physical pixels of the virtual screen when the program is
// aware of per-monitor scaling, which its manifest declares.

#include <windows.h>

#include <string>

#include "platform/screen_capture.h"
#include "platform/windows/win_error.h"

namespace velmora {

namespace {

Error last_error()
{
    DWORD const code = GetLastError();
    return win::os_error(code != ERROR_SUCCESS ? code : ERROR_GEN_FAILURE);
}

ScreenRect to_rect(RECT const& rect) { return { rect.left, rect.top, rect.right, rect.bottom }; }

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    auto& monitors = *reinterpret_cast<std::vector<ScreenMonitor>*>(data);
    MONITORINFO info {};
    info.cbSize = sizeof(info);
    // Without its information a monitor has no area to test a point against or to capture.
    if (GetMonitorInfoW(monitor, &info))
        monitors.push_back({ to_rect(info.rcMonitor), (info.dwFlags & MONITORINFOF_PRIMARY) != 0 });
    return TRUE;
}

// The screen's device context, a memory one and a bitmap selected into it, released in order.
class CaptureSurface {
public:
    CaptureSurface() = default;
    ~CaptureSurface()
    {
        if (m_memory && m_previous)
            SelectObject(m_memory, m_previous);
        if (m_bitmap)
            DeleteObject(m_bitmap);
        if (m_memory)
            DeleteDC(m_memory);
        if (m_screen)
            ReleaseDC(nullptr, m_screen);
    }
    CaptureSurface(CaptureSurface const&) = delete;
    CaptureSurface& operator=(CaptureSurface const&) = delete;

    HDC m_screen { nullptr };
    HDC m_memory { nullptr };
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_previous { nullptr };
    void* m_pixels { nullptr };
};

class GdiScreenCapture final : public ScreenCapture {
public:
    std::optional<ForegroundWindow> foreground_window() override
    {
        HWND const window = GetForegroundWindow();
        if (!window)
            return std::nullopt;
        ForegroundWindow result;
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        result.own_process = process != 0 && process == GetCurrentProcessId();
        RECT rect {};
        if (GetWindowRect(window, &rect))
            result.rect = to_rect(rect);
        return result;
    }

    std::optional<PointerPosition> pointer_position() override
    {
        POINT point {};
        if (!GetCursorPos(&point))
            return std::nullopt;
        return PointerPosition { double(point.x), double(point.y) };
    }

    Result<std::vector<ScreenMonitor>> monitors() override
    {
        std::vector<ScreenMonitor> monitors;
        SetLastError(ERROR_SUCCESS);
        if (!EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors)))
            return last_error();
        return monitors;
    }

    Result<RgbImage> capture(ScreenRect const& area) override
    {
        if (area.right <= area.left || area.bottom <= area.top)
            return make_error("la zona del monitor está vacía");
        int const width = area.right - area.left;
        int const height = area.bottom - area.top;

        CaptureSurface surface;
        surface.m_screen = GetDC(nullptr);
        if (!surface.m_screen)
            return last_error();
        surface.m_memory = CreateCompatibleDC(surface.m_screen);
        if (!surface.m_memory)
            return last_error();
        BITMAPINFO format {};
        format.bmiHeader.biSize = sizeof(format.bmiHeader);
        format.bmiHeader.biWidth = width;
        format.bmiHeader.biHeight = -height; // rows from the top, as the image keeps them
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        surface.m_bitmap = CreateDIBSection(surface.m_memory, &format, DIB_RGB_COLORS, &surface.m_pixels, nullptr, 0);
        if (!surface.m_bitmap || !surface.m_pixels)
            return last_error();
        surface.m_previous = SelectObject(surface.m_memory, surface.m_bitmap);
        // CAPTUREBLT takes the layered windows too (tool tips, the program's own island).
        if (!BitBlt(surface.m_memory, 0, 0, width, height, surface.m_screen, area.left, area.top, SRCCOPY | CAPTUREBLT))
            return last_error();
        GdiFlush();

        RgbImage image;
        image.width = std::uint32_t(width);
        image.height = std::uint32_t(height);
        std::size_t const count = std::size_t(width) * std::size_t(height);
        image.pixels.resize(count * 3);
        auto const* in = static_cast<std::uint8_t const*>(surface.m_pixels);
        std::uint8_t* out = image.pixels.data();
        for (std::size_t i = 0; i < count; ++i, in += 4, out += 3) {
            out[0] = in[2]; // blue, green, red, unused
            out[1] = in[1];
            out[2] = in[0];
        }
        return image;
    }
};

} // namespace

Result<std::unique_ptr<ScreenCapture>> create_screen_capture()
{
    return std::unique_ptr<ScreenCapture>(new GdiScreenCapture());
}

} // namespace velmora
