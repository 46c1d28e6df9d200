/*
 * Answers a screenshot request with one monitor's picture as a Base64 JSON string. The policy is
 * asked first, on the calling thread; the task handed to the runner then opens the screen, picks a
 * monitor, captures its area, shrinks a wide image and encodes it. A failing step ends the work
 * with its own error text, except that a failed JPEG is tried again as PNG. The Reply moves into
 * the task, which answers it from there.
 */
#include "desktop/screen_capture_command.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base64.h"
#include "platform/image.h"

namespace velmora {

namespace {

// Truncated toward zero and saturated to the 32-bit range; not-a-number gives 0.
std::int32_t to_screen_coordinate(double value)
{
    // NaN would pass both range tests below, and converting it to an integer is undefined, so it
    // is caught first.
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (value >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(std::trunc(value));
}

ScreenMonitor const* monitor_at(std::vector<ScreenMonitor> const& monitors, std::int32_t x, std::int32_t y)
{
    for (ScreenMonitor const& monitor : monitors) {
        if (monitor.area.contains(x, y))
            return &monitor;
    }
    return nullptr;
}

} // namespace

ImageSize capture_size(std::uint32_t width, std::uint32_t height)
{
    if (width <= widest_capture || height == 0)
        return { width, height };
    // Rounded down, so the height bound can be the tighter one: 3440 x 1440 gives 803, a ratio of
    // 803 / 1440 and a final size of 1918 x 803. The product is formed in 64 bits because a large
    // height would overflow 32.
    auto const bound_height = std::uint32_t(std::uint64_t(height) * widest_capture / width);
    double const ratio = std::min(double(widest_capture) / width, double(bound_height) / height);
    // Keeps a side from becoming 0: at 4000 x 1 the bound height and the ratio are 0, and both
    // sides end as 1.
    auto const fitted
        = [ratio](std::uint32_t side) { return std::max<std::uint32_t>(1, std::uint32_t(std::llround(side * ratio))); };
    return { fitted(width), fitted(height) };
}

Result<ScreenMonitor> choose_monitor(ScreenCapture& screen)
{
    auto listed = screen.monitors();
    // A failed listing leaves this null, which rules out both lookups; its error is returned after
    // them.
    std::vector<ScreenMonitor> const* monitors = listed ? &listed.value() : nullptr;

    if (auto const window = screen.foreground_window(); window && !window->own_process && window->rect && monitors) {
        ScreenRect const& rect = *window->rect;
        // Each halving truncates toward zero, in 64 bits so no corner of the screen overflows.
        auto const half = [](std::int64_t from, std::int64_t to) { return from + (to - from) / 2; };
        std::int64_t const x = half(rect.left, rect.right);
        std::int64_t const y = half(rect.top, rect.bottom);
        if (x >= std::numeric_limits<std::int32_t>::min() && x <= std::numeric_limits<std::int32_t>::max()
            && y >= std::numeric_limits<std::int32_t>::min() && y <= std::numeric_limits<std::int32_t>::max()) {
            // A window whose middle lies on no monitor falls through to the pointer.
            if (auto const* monitor = monitor_at(*monitors, std::int32_t(x), std::int32_t(y)))
                return *monitor;
        }
    }
    if (auto const pointer = screen.pointer_position(); pointer && monitors) {
        if (auto const* monitor
            = monitor_at(*monitors, to_screen_coordinate(pointer->x), to_screen_coordinate(pointer->y)))
            return *monitor;
    }
    if (!monitors)
        return listed.error();
    if (monitors->empty())
        return make_error(no_monitor_found);
    auto const primary
        = std::find_if(monitors->begin(), monitors->end(), [](ScreenMonitor const& m) { return m.primary; });
    return primary != monitors->end() ? *primary : monitors->front();
}

CommandResult capture_screen_result(ScreenCapture& screen)
{
    auto monitor = choose_monitor(screen);
    if (!monitor)
        return CommandResult::failure(monitor.error().text);
    auto captured = screen.capture(monitor.value().area);
    if (!captured)
        return CommandResult::failure(captured.error().text);
    RgbImage image = std::move(captured.value());
    ImageSize const size = capture_size(image.width, image.height);
    if (size.width != image.width || size.height != image.height)
        image = scale_triangle(image, size.width, size.height);

    auto encoded = encode_jpeg(image, capture_jpeg_quality);
    if (!encoded) {
        encoded = encode_png(image);
        if (!encoded)
            return CommandResult::failure(encoded.error().text);
    }
    std::vector<std::uint8_t> const& bytes = encoded.value();
    std::string json = base64_json_string(bytes.data(), bytes.size());
    return CommandResult::success(std::move(json));
}

void desktop_capture_screen(ScreenCaptureServices const& services, Reply reply)
{
    if (!services.policy_allows(screenshot_verb)) {
        reply.failure(screenshot_refused);
        return;
    }
    // Shared ownership keeps the Reply alive after this function returns. The lambda copies
    // open_screen because services is only a reference and may be gone when the task runs.
    auto holder = std::make_shared<Reply>(std::move(reply));
    services.run([holder, open_screen = services.open_screen] {
        // Running out of memory while capturing, scaling or encoding becomes a failure reply
        // instead of an exception leaving the task.
        try {
            auto screen = open_screen();
            if (!screen) {
                holder->failure(screen.error().text);
                return;
            }
            holder->send(capture_screen_result(*screen.value()));
        } catch (std::bad_alloc const&) {
            holder->failure("No hay memoria suficiente para la captura de pantalla.");
        }
    });
}

} // namespace velmora
