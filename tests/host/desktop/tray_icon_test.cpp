/*
 * Tests that desktop_set_tray_icon accepts an image when its byte count equals width * height * 4,
 * passes it to the tray and window targets, and ignores targets that are missing or fail.
 */
#include "desktop/tray_icon.h"

#include <gtest/gtest.h>

#include <optional>

namespace velmora {
namespace {

// Stores the image before it reports a failure, so a test can see that a failing target was still
// called.
class RecordingIcon final : public IconTarget {
public:
    Result<void> set_icon(RgbaImage const& image) override
    {
        last = image;
        return fail ? Result<void>(make_error("no se pudo")) : Result<void>();
    }
    std::optional<RgbaImage> last;
    bool fail { false };
};

TEST(TrayIcon, ByteCountDecidesAndEmptyImageSkipsTheWindow)
{
    struct Case {
        char const* label;
        std::size_t bytes;
        std::uint32_t width;
        std::uint32_t height;
        bool accepted;
        bool window_changes;
    };
    // The first case is exact: 64 * 64 * 4 = 16384 bytes. An empty image still goes to the tray
    // but leaves the window alone. For the largest sides the product wraps to 4 in 32 bits, just
    // the byte count given, so arithmetic that narrow would wrongly accept it.
    Case const cases[] = {
        { "64 x 64", 16384, 64, 64, true, true },
        { "one byte short", 16383, 64, 64, false, false },
        { "no pixels", 0, 0, 0, true, false },
        { "one side 0", 0, 64, 0, true, false },
        // 2^31 x 2^31 x 4 wraps to 0 in 64 bits: an overflowing product must not pass.
        { "product wraps to 0", 0, 0x80000000u, 0x80000000u, false, false },
        { "largest sides", 4, 0xffffffffu, 0xffffffffu, false, false },
    };
    for (auto const& c : cases) {
        RecordingIcon tray;
        RecordingIcon window;
        RgbaImage image { std::vector<std::uint8_t>(c.bytes, 7), c.width, c.height };
        auto result = desktop_set_tray_icon(image, &tray, &window);
        EXPECT_EQ(result.ok(), c.accepted) << c.label;
        if (!c.accepted) {
            EXPECT_EQ(result.error().text, "dimensiones RGBA inválidas") << c.label;
        }
        EXPECT_EQ(tray.last.has_value(), c.accepted) << c.label;
        EXPECT_EQ(window.last.has_value(), c.window_changes) << c.label;
    }
}

TEST(TrayIcon, MissingTargetsAndFailuresAreSilent)
{
    // 2 * 2 * 4 = 16 bytes, so the image is valid and the outcome depends on the targets alone.
    RgbaImage image { std::vector<std::uint8_t>(16, 1), 2, 2 };
    RecordingIcon window;
    window.fail = true;
    EXPECT_EQ(desktop_set_tray_icon(image, nullptr, &window).value(), Json(nullptr));
    ASSERT_TRUE(window.last.has_value());
    EXPECT_EQ(window.last->rgba, image.rgba);

    RecordingIcon tray;
    tray.fail = true;
    EXPECT_EQ(desktop_set_tray_icon(image, &tray, nullptr).value(), Json(nullptr));
    EXPECT_TRUE(tray.last.has_value());
}

} // namespace
} // namespace velmora
