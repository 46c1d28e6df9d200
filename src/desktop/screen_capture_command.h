#pragma once

// The screenshot command: the monitor the user works on, at most 1920 px wide, as Base64 of a JPEG
// (a PNG when the JPEG encoder fails).

#include <cstdint>
#include <functional>
#include <memory>

#include "desktop/desktop_services.h"
#include "platform/command_call.h"
#include "platform/result.h"
#include "platform/screen_capture.h"

namespace velmora {

inline constexpr char const* screenshot_verb = "screenshot";
inline constexpr char const* screenshot_refused = "screenshot no está permitido (política del cliente)";
inline constexpr char const* no_monitor_found = "no se encontró ningún monitor";
inline constexpr std::uint32_t widest_capture = 1920;
inline constexpr int capture_jpeg_quality = 75;

struct ImageSize {
    std::uint32_t width;
    std::uint32_t height;
    bool operator==(ImageSize const&) const = default;
};

// The size an image of this size is sent at: unchanged up to 1920 px wide, else fitted inside
// 1920 x (h * 1920 / w) keeping the aspect ratio.
ImageSize capture_size(std::uint32_t width, std::uint32_t height);

// The foreground window's monitor when the window is another program's, else the pointer's, else
// the primary (or first) monitor.
Result<ScreenMonitor> choose_monitor(ScreenCapture& screen);

// Choose, capture, scale and encode: the reply's JSON text (a Base64 string). Any thread.
CommandResult capture_screen_result(ScreenCapture& screen);

struct ScreenCaptureServices {
    PolicyCheck policy_allows;
    std::function<Result<std::unique_ptr<ScreenCapture>>()> open_screen = create_screen_capture;
    TaskRunner run; // where the capture and encoding happen
};

// Command body, called on the loop: the policy is asked there, before any window or monitor query;
// the capture itself runs on `services.run`, which answers the reply.
void desktop_capture_screen(ScreenCaptureServices const& services, Reply reply);

} // namespace velmora
