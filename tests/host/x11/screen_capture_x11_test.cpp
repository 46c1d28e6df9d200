// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) break its headers.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include "desktop/screen_capture_command.h"
#include "support/jpeg_decode.h"

namespace velmora {
namespace {

// Four plain windows as the quadrants of the 2560x1440 screen; the server paints their
// backgrounds, so nothing needs to be drawn.
class QuadrantPattern {
public:
    QuadrantPattern()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        int const screen = DefaultScreen(m_display);
        int const width = DisplayWidth(m_display, screen);
        int const height = DisplayHeight(m_display, screen);
        unsigned long const colours[] = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF };
        for (int i = 0; i < 4; ++i) {
            XSetWindowAttributes attributes {};
            attributes.override_redirect = True;
            attributes.background_pixel = colours[i];
            Window window = XCreateWindow(m_display, RootWindow(m_display, screen), (i % 2) * width / 2,
                (i / 2) * height / 2, unsigned(width / 2), unsigned(height / 2), 0, CopyFromParent, InputOutput,
                CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
            XMapRaised(m_display, window);
        }
        XSync(m_display, False);
    }
    ~QuadrantPattern()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ready() const { return m_display != nullptr; }

private:
    Display* m_display { nullptr };
};

TEST(X11ScreenCapture, CapturesTheScreenScaledWithThePatternWhereItWasDrawn)
{
    QuadrantPattern pattern;
    ASSERT_TRUE(pattern.ready());
    auto screen = create_screen_capture();
    ASSERT_TRUE(screen.ok()) << screen.error().text;

    auto monitors = screen.value()->monitors();
    ASSERT_TRUE(monitors.ok()) << monitors.error().text;
    ASSERT_FALSE(monitors.value().empty());
    EXPECT_EQ(monitors.value()[0].area, (ScreenRect { 0, 0, 2560, 1440 }));

    CommandResult const result = capture_screen_result(*screen.value());
    ASSERT_TRUE(result.ok) << result.text;
    auto const image = fakes::decode_base64_jpeg_reply(result.text);
    ASSERT_EQ(image.width, 1920u);
    ASSERT_EQ(image.height, 1080u);

    struct Probe {
        std::uint32_t x, y;
        int r, g, b;
    };
    for (Probe const& probe : { Probe { 480, 270, 255, 0, 0 }, Probe { 1440, 270, 0, 255, 0 },
             Probe { 480, 810, 0, 0, 255 }, Probe { 1440, 810, 255, 255, 255 } }) {
        SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
        std::uint8_t const* pixel = image.at(probe.x, probe.y);
        EXPECT_NEAR(pixel[0], probe.r, 40);
        EXPECT_NEAR(pixel[1], probe.g, 40);
        EXPECT_NEAR(pixel[2], probe.b, 40);
    }
}

TEST(X11ScreenCapture, PointerAndForegroundQueriesAnswerWithoutAWindowManager)
{
    auto screen = create_screen_capture();
    ASSERT_TRUE(screen.ok()) << screen.error().text;
    // No window manager: nobody sets the active window, so the pointer decides.
    EXPECT_FALSE(screen.value()->foreground_window().has_value());
    auto pointer = screen.value()->pointer_position();
    ASSERT_TRUE(pointer.has_value());
    EXPECT_GE(pointer->x, 0);
    EXPECT_LT(pointer->x, 2560);
}

TEST(X11ScreenCapture, AnAreaOffTheScreenIsAnErrorNotACrash)
{
    auto screen = create_screen_capture();
    ASSERT_TRUE(screen.ok()) << screen.error().text;
    auto captured = screen.value()->capture({ 5000, 5000, 6000, 6000 });
    EXPECT_FALSE(captured.ok());
}

} // namespace
} // namespace velmora
