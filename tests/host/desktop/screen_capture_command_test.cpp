/*
 * Tests the way from a screenshot request to its reply. The policy is asked first, then a runner
 * executes the capture: a monitor is picked, its image is taken, scaled and encoded as a Base64
 * string. FakeScreen stands in for the display and supplies the window, pointer, monitors and
 * pixels. The tests enter at different depths: size calculation, monitor choice, capture with
 * encoding, and the whole command with its policy and runner.
 */
#include "desktop/screen_capture_command.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "support/jpeg_decode.h"

namespace velmora {
namespace {

// Tests set the public fields before the call and read captured afterwards. The image size is
// independent of the monitor area, so a test must set both when they should agree.
class FakeScreen final : public ScreenCapture {
public:
    std::optional<ForegroundWindow> window;
    std::optional<PointerPosition> pointer;
    // The default is a successful empty list, not an error, which the test without monitors relies
    // on.
    Result<std::vector<ScreenMonitor>> listed = std::vector<ScreenMonitor> {};
    std::uint32_t image_width { 0 }, image_height { 0 };
    std::optional<ScreenRect> captured;
    std::optional<std::string> capture_error;

    std::optional<ForegroundWindow> foreground_window() override { return window; }
    std::optional<PointerPosition> pointer_position() override { return pointer; }
    Result<std::vector<ScreenMonitor>> monitors() override { return listed; }
    Result<RgbImage> capture(ScreenRect const& area) override
    {
        // Recorded before the error check, so captured holds the requested area even when the
        // capture fails.
        captured = area;
        if (capture_error)
            return make_error(*capture_error);
        // Left half red, right half blue.
        RgbImage image { image_width, image_height,
            std::vector<std::uint8_t>(std::size_t(image_width) * image_height * 3) };
        for (std::uint32_t y = 0; y < image_height; ++y) {
            for (std::uint32_t x = 0; x < image_width; ++x) {
                std::uint8_t* p = image.pixels.data() + (std::size_t(y) * image_width + x) * 3;
                bool const left = x < image_width / 2;
                // The green byte p[1] keeps the zero that the vector was filled with.
                p[0] = left ? 255 : 0;
                p[2] = left ? 0 : 255;
            }
        }
        return image;
    }
};

TEST(CaptureSize, NoWiderThan1920KeepingTheAspectRatio)
{
    struct Case {
        std::uint32_t w, h;
        ImageSize expected;
    };
    // For 2561 x 1441 the height at width 1920 is 1080.3, cut to 1080. The expected width of 1919
    // fits that shortened height, 2561 * 1080 / 1441 = 1919.4, and not the limit itself.
    Case const cases[] = {
        { 3840, 2160, { 1920, 1080 } },
        { 2560, 1440, { 1920, 1080 } },
        { 2561, 1441, { 1919, 1080 } },
        { 1920, 1200, { 1920, 1200 } },
        { 1366, 768, { 1366, 768 } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(capture_size(c.w, c.h), c.expected);
    }
}

// The edges are left, top, right, bottom, so the right monitor is 4480 - 1920 = 2560 wide. Both
// monitors name x = 1920, which belongs to the right one: a right edge lies just outside its area.
constexpr ScreenRect left_monitor { 0, 0, 1920, 1080 };
constexpr ScreenRect right_monitor { 1920, 0, 4480, 1440 };

TEST(ChooseMonitor, ForegroundWindowOfAnotherProgramThenPointerThenPrimaryThenFirst)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        char const* name;
        std::optional<ForegroundWindow> window;
        std::optional<PointerPosition> pointer;
        bool right_is_primary;
        ScreenRect expected;
    };
    // Where a window or pointer should decide, the fallbacks after it lead to the other monitor,
    // so a skipped step shows up. The first window has its centre at x = (2000 + 3000) / 2 = 2500.
    // The truncation case gives (1919 + 1922) / 2 = 1920.5, cut to 1920, the first column of the
    // right monitor.
    Case const cases[] = {
        { "another program's window, pointer elsewhere",
            ForegroundWindow { false, ScreenRect { 2000, 100, 3000, 900 } }, PointerPosition { 10, 10 }, false,
            right_monitor },
        { "our own window: the pointer's monitor", ForegroundWindow { true, ScreenRect { 2000, 100, 3000, 900 } },
            PointerPosition { 10, 10 }, true, left_monitor },
        { "window centre off every monitor", ForegroundWindow { false, ScreenRect { -3000, 100, -1000, 900 } },
            PointerPosition { 2500, 10 }, false, right_monitor },
        { "window rectangle unreadable", ForegroundWindow { false, std::nullopt }, PointerPosition { 2500, 10 }, false,
            right_monitor },
        { "window centre halved with truncation", ForegroundWindow { false, ScreenRect { 1919, 0, 1922, 10 } },
            PointerPosition { 10, 10 }, false, right_monitor },
        { "pointer truncated: 1919.9 is still the left monitor", std::nullopt, PointerPosition { 1919.9, 5 }, true,
            left_monitor },
        { "pointer not a number counts as 0,0", std::nullopt, PointerPosition { nan, nan }, true, left_monitor },
        { "pointer off screen: the primary", std::nullopt, PointerPosition { -5, -5 }, true, right_monitor },
        { "nothing known and no primary: the first", std::nullopt, std::nullopt, false, left_monitor },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FakeScreen screen;
        screen.window = c.window;
        screen.pointer = c.pointer;
        screen.listed = std::vector<ScreenMonitor> { { left_monitor, false }, { right_monitor, c.right_is_primary } };
        auto chosen = choose_monitor(screen);
        ASSERT_TRUE(chosen.ok()) << chosen.error().text;
        EXPECT_EQ(chosen.value().area, c.expected);
    }
}

TEST(ChooseMonitor, NoMonitorOrNoListGivesItsText)
{
    FakeScreen screen;
    auto none = choose_monitor(screen);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().text, "no se encontró ningún monitor");

    // The list's own error must come through, not the text for an empty list.
    screen.listed = make_error("la lista de monitores falló");
    auto failed = choose_monitor(screen);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text, "la lista de monitores falló");
}

TEST(CaptureScreenResult, CapturesTheChosenMonitorScaledAsJpeg)
{
    FakeScreen screen;
    screen.listed = std::vector<ScreenMonitor> { { left_monitor, false }, { right_monitor, true } };
    // This is the size of the right monitor; being wider than 1920, the image is scaled by 3/4 to
    // 1920 x 1080.
    screen.image_width = 2560;
    screen.image_height = 1440;
    CommandResult const result = capture_screen_result(screen);
    ASSERT_TRUE(result.ok) << result.text;
    // With no window and no pointer set, the primary monitor decides.
    EXPECT_EQ(screen.captured, right_monitor);
    auto const image = fakes::decode_base64_jpeg_reply(result.text);
    ASSERT_EQ(image.width, 1920u);
    ASSERT_EQ(image.height, 1080u);
    // The samples lie well away from the colour seam at x = 960, and the limits 200 and 60 leave
    // room for the colour error of lossy JPEG.
    std::uint8_t const* left = image.at(400, 540);
    std::uint8_t const* right = image.at(1500, 540);
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 60);
    EXPECT_LT(right[0], 60);
    EXPECT_GT(right[2], 200);
}

TEST(CaptureScreenResult, FallsBackToPngWhenJpegCannotHoldTheImageAndPassesCaptureErrorsOn)
{
    FakeScreen screen;
    screen.listed = std::vector<ScreenMonitor> { { { 0, 0, 10, 70000 }, true } };
    // Narrow, so not scaled, but taller than the 65,500 rows a JPEG can hold.
    screen.image_width = 10;
    screen.image_height = 70000;
    CommandResult const png = capture_screen_result(screen);
    ASSERT_TRUE(png.ok) << png.text;
    // The reply is a JSON string, so the first of the twelve characters is its opening quote. The
    // eight signature bytes fill ten Base64 characters and four bits of the eleventh.
    EXPECT_EQ(png.text.substr(0, 12), "\"iVBORw0KGgo") << "the PNG signature in Base64";

    // The same screen is used again, but the fake now returns before it builds an image.
    screen.capture_error = "no se pudo leer la imagen de la pantalla (error X 8)";
    CommandResult const failed = capture_screen_result(screen);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.text, "no se pudo leer la imagen de la pantalla (error X 8)");
}

TEST(DesktopCaptureScreen, RefusedByThePolicyBeforeAnyScreenQuery)
{
    bool opened = false;
    std::string asked;
    ScreenCaptureServices services;
    services.policy_allows = [&asked](std::string const& verb) {
        asked = verb;
        return false;
    };
    services.open_screen = [&opened]() -> Result<std::unique_ptr<ScreenCapture>> {
        opened = true;
        return make_error("no");
    };
    // Runs the task at once, so a capture started in spite of the refusal would have set opened
    // before the checks below.
    services.run = [](std::function<void()> task) { task(); };
    std::optional<CommandResult> answer;
    desktop_capture_screen(services, Reply([&answer](CommandResult result) { answer = std::move(result); }));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->text, "screenshot no está permitido (política del cliente)");
    EXPECT_EQ(asked, "screenshot");
    EXPECT_FALSE(opened);
}

TEST(DesktopCaptureScreen, AllowedCaptureRunsOnTheRunnerAndPassesOnTheDisplaysError)
{
    std::vector<std::function<void()>> queued;
    ScreenCaptureServices services;
    services.policy_allows = [](std::string const&) { return true; };
    services.open_screen = []() -> Result<std::unique_ptr<ScreenCapture>> {
        return make_error("no se pudo conectar con la pantalla X");
    };
    // Holds the task back instead of running it, which lets the test look at the state between the
    // request and the capture.
    services.run = [&queued](std::function<void()> task) { queued.push_back(std::move(task)); };
    std::optional<CommandResult> answer;
    desktop_capture_screen(services, Reply([&answer](CommandResult result) { answer = std::move(result); }));
    // The reply waits for the task, and the display's error reaches it once the task has run.
    EXPECT_FALSE(answer);
    ASSERT_EQ(queued.size(), 1u);
    queued[0]();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, "no se pudo conectar con la pantalla X");
}

} // namespace
} // namespace velmora
