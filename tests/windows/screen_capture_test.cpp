// What the screen capture reads to choose a monitor, and the pixels it copies, against a window of
// this test painted in one colour.

#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>

#include "platform/screen_capture.h"

namespace {

using namespace velmora;

// Three different values, so a capture with red and blue exchanged would not match; GDI bitmaps
// store blue first.
constexpr BYTE red = 200, green = 40, blue = 10;
// Right and bottom lie just outside, as in every RECT: the window is 120 pixels wide and 80 high.
constexpr RECT placed { 20, 30, 140, 110 };

// Keeps this thread's message queue moving for the given time. The window belongs to this thread,
// so without it the messages for its activation and painting would wait. The short sleep keeps the
// loop from taking a whole processor.
void pump(DWORD milliseconds)
{
    ULONGLONG const deadline = GetTickCount64() + milliseconds;
    while (GetTickCount64() < deadline) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(5);
    }
}

class PaintedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_brush = CreateSolidBrush(RGB(red, green, blue));
        WNDCLASSW window_class {};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        // DefWindowProcW erases the background with this brush, which paints the window without
        // any drawing code here.
        window_class.hbrBackground = m_brush;
        window_class.lpszClassName = L"VelmoraCaptureTest";
        RegisterClassW(&window_class);
        // A popup without a border has no frame, so the colour reaches the very edges of `placed`.
        // Topmost keeps ordinary windows from covering the pixels to be captured.
        m_window = CreateWindowExW(WS_EX_TOPMOST, L"VelmoraCaptureTest", L"captura", WS_POPUP | WS_VISIBLE, placed.left,
            placed.top, placed.right - placed.left, placed.bottom - placed.top, nullptr, nullptr,
            window_class.hInstance, nullptr);
        ASSERT_NE(m_window, nullptr);
        SetForegroundWindow(m_window);
        UpdateWindow(m_window);
        // UpdateWindow paints at once, but the activation and the picture on the screen may come
        // later.
        pump(300);

        auto created = create_screen_capture();
        ASSERT_TRUE(created.ok());
        m_screen = std::move(created).value();
    }

    void TearDown() override
    {
        // The window goes first, since a class cannot be unregistered while a window of it exists.
        // It may be null: googletest runs TearDown even after an ASSERT in SetUp has failed.
        if (m_window)
            DestroyWindow(m_window);
        UnregisterClassW(L"VelmoraCaptureTest", GetModuleHandleW(nullptr));
        DeleteObject(m_brush);
    }

    HBRUSH m_brush { nullptr };
    HWND m_window { nullptr };
    std::unique_ptr<ScreenCapture> m_screen;
};

TEST_F(PaintedWindow, TheForegroundWindowIsOursWithItsRectangle)
{
    // Checks the test's own setup first, so that a failure below points to the capture code.
    ASSERT_EQ(GetForegroundWindow(), m_window);
    auto const window = m_screen->foreground_window();
    ASSERT_TRUE(window.has_value());
    EXPECT_TRUE(window->own_process);
    ASSERT_TRUE(window->rect.has_value());
    EXPECT_EQ(*window->rect, (ScreenRect { placed.left, placed.top, placed.right, placed.bottom }));
}

TEST_F(PaintedWindow, MonitorsAndPointerAreOnTheVirtualScreen)
{
    auto const monitors = m_screen->monitors();
    ASSERT_TRUE(monitors.ok()) << monitors.error().text;
    ASSERT_FALSE(monitors.value().empty());
    EXPECT_EQ(
        std::count_if(monitors.value().begin(), monitors.value().end(), [](auto const& m) { return m.primary; }), 1);
    auto const primary
        = std::find_if(monitors.value().begin(), monitors.value().end(), [](auto const& m) { return m.primary; });
    EXPECT_TRUE(primary->area.contains(placed.left, placed.top));
    EXPECT_EQ(primary->area.left, 0); // the primary monitor holds the virtual screen's origin
    EXPECT_EQ(primary->area.top, 0);

    ASSERT_TRUE(SetCursorPos(77, 91));
    auto const pointer = m_screen->pointer_position();
    ASSERT_TRUE(pointer.has_value());
    // The position comes back as floating point, but whole numbers this small are exact, so
    // comparing for equality works.
    EXPECT_EQ(pointer->x, 77.0);
    EXPECT_EQ(pointer->y, 91.0);
}

TEST_F(PaintedWindow, CapturesTheAreaAsOpaqueRgbRowsFromTheTop)
{
    SetCursorPos(600, 500); // keep the cursor out of the picture
    // Half inside the window: its left and top parts are the window's colour, the rest is not.
    ScreenRect const area { placed.left + 10, placed.top + 10, placed.right + 30, placed.bottom + 20 };
    auto const image = m_screen->capture(area);
    ASSERT_TRUE(image.ok()) << image.error().text;
    ASSERT_EQ(image.value().width, std::uint32_t(area.right - area.left));
    ASSERT_EQ(image.value().height, std::uint32_t(area.bottom - area.top));
    // Three bytes a pixel, with no alpha: the area runs from (30, 40) to (170, 130), so 140 x 90 x
    // 3 = 37800 bytes.
    ASSERT_EQ(image.value().pixels.size(), std::size_t(image.value().width) * image.value().height * 3);

    // Image pixel (x, y) is screen pixel (30 + x, 40 + y). So (100, 60) is (130, 100), inside the
    // window, while the corners (139, 0) and (0, 89) are (169, 40) and (30, 129), right of it and
    // below it.
    auto const pixel = [&](std::uint32_t x, std::uint32_t y) {
        std::uint8_t const* p = image.value().at(x, y);
        return std::array<int, 3> { p[0], p[1], p[2] };
    };
    std::array<int, 3> const painted { red, green, blue };
    // With rows stored from the bottom this would be a pixel below the window, so it checks the
    // row order too.
    EXPECT_EQ(pixel(0, 0), painted);
    EXPECT_EQ(pixel(100, 60), painted); // the window's last column and row but one
    EXPECT_NE(pixel(image.value().width - 1, 0), painted);
    EXPECT_NE(pixel(0, image.value().height - 1), painted);
}

TEST_F(PaintedWindow, AnEmptyAreaIsRefused)
{
    // The first area has no width; the second ends above its top, for a height of -5, which as an
    // unsigned 32-bit size would be 4294967291.
    for (ScreenRect const area : { ScreenRect { 10, 10, 10, 50 }, ScreenRect { 10, 10, 50, 5 } })
        EXPECT_FALSE(m_screen->capture(area).ok());
}

} // namespace
