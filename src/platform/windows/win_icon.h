#pragma once

#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: an icon made from RGBA pixels, for the windows and the tray.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace velmora::win {

// A 32-bit icon with its alpha from the rows (top to bottom); nothing for an image of the wrong
// size. The caller owns it (DestroyIcon).
inline HICON icon_from_rgba(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> const& rgba)
{
    if (width == 0 || height == 0 || rgba.size() != std::size_t { width } * height * 4)
        return nullptr;
    BITMAPV5HEADER header {};
    header.bV5Size = sizeof header;
    header.bV5Width = LONG(width);
    header.bV5Height = -LONG(height); // rows top to bottom, as given
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour
        = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour)
        return nullptr;
    auto* pixels = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < std::size_t { width } * height; ++i) {
        pixels[i * 4 + 0] = rgba[i * 4 + 2];
        pixels[i * 4 + 1] = rgba[i * 4 + 1];
        pixels[i * 4 + 2] = rgba[i * 4 + 0];
        pixels[i * 4 + 3] = rgba[i * 4 + 3];
    }
    HBITMAP mask = CreateBitmap(int(width), int(height), 1, 1, nullptr);
    ICONINFO info {};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

} // namespace velmora::win
