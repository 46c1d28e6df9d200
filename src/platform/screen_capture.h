#pragma once

// What choosing and capturing one monitor needs: the foreground window, the pointer, the monitors
// and a capture of one area of the virtual screen. All in physical pixels of the virtual screen.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/image.h"
#include "platform/result.h"

namespace velmora {

struct ScreenRect {
    std::int32_t left { 0 };
    std::int32_t top { 0 };
    std::int32_t right { 0 }; // exclusive
    std::int32_t bottom { 0 }; // exclusive

    bool contains(std::int32_t x, std::int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(ScreenRect const&) const = default;
};

struct ForegroundWindow {
    bool own_process { false };
    std::optional<ScreenRect> rect; // none when it cannot be read
};

struct ScreenMonitor {
    ScreenRect area;
    bool primary { false }; // false also when the query failed
};

struct PointerPosition {
    double x { 0 };
    double y { 0 };
};

// Any thread: a backend keeps a connection of its own and touches no toolkit state.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    virtual std::optional<ForegroundWindow> foreground_window() = 0;
    virtual std::optional<PointerPosition> pointer_position() = 0;
    virtual Result<std::vector<ScreenMonitor>> monitors() = 0;
    // The area's pixels, fully opaque.
    virtual Result<RgbImage> capture(ScreenRect const& area) = 0;
};

// One connection to the display for one capture; cheap enough to make per command.
Result<std::unique_ptr<ScreenCapture>> create_screen_capture();

} // namespace velmora
