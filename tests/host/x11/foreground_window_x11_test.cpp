// Run in an X server of its own (see CMakeLists.txt): it sets the root window's active window, as
// a window manager would.

#include <gtest/gtest.h>
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on
#include <unistd.h>

#include "desktop/screen_capture_command.h"

namespace velmora {
namespace {

// A window painted one colour that claims to be the active window of process `pid`, as a window
// manager and a client would declare them.
class ActiveWindow {
public:
    ActiveWindow(int x, unsigned long colour, long pid)
    {
        m_display = XOpenDisplay(nullptr);
        Window const root = DefaultRootWindow(m_display);
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = colour;
        m_window = XCreateWindow(m_display, root, x, 100, 800, 600, 0, CopyFromParent, InputOutput, CopyFromParent,
            CWOverrideRedirect | CWBackPixel, &attributes);
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
            PropModeReplace, reinterpret_cast<unsigned char const*>(&pid), 1);
        XChangeProperty(m_display, root, XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
            PropModeReplace, reinterpret_cast<unsigned char const*>(&m_window), 1);
        XMapRaised(m_display, m_window);
        XSync(m_display, False);
    }
    ~ActiveWindow() { XCloseDisplay(m_display); }

private:
    Display* m_display;
    Window m_window;
};

TEST(X11ForegroundWindow, TheActiveWindowsRectangleAndWhetherItIsOurs)
{
    auto screen = create_screen_capture();
    ASSERT_TRUE(screen.ok()) << screen.error().text;
    {
        ActiveWindow window(1500, 0x00FF00, 1);
        auto foreground = screen.value()->foreground_window();
        ASSERT_TRUE(foreground.has_value());
        EXPECT_FALSE(foreground->own_process);
        ASSERT_TRUE(foreground->rect.has_value());
        EXPECT_EQ(*foreground->rect, (ScreenRect { 1500, 100, 2300, 700 }));
    }
    {
        ActiveWindow window(200, 0x00FF00, long(::getpid()));
        auto foreground = screen.value()->foreground_window();
        ASSERT_TRUE(foreground.has_value());
        EXPECT_TRUE(foreground->own_process);
    }
}

} // namespace
} // namespace velmora
