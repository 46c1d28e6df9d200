// The program's three windows on Win32, made from its own definitions: sizes in physical pixels at
// the monitor's scale, the styles each needs, click-through, full screen and back, and close
// requests that a listener may prevent.

#include <windows.h>

#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "platform/windows/win32_window.h"
#include "startup/config/window_definition.h"

namespace {

using namespace velmora;

// Empties the calling thread's message queue and returns once nothing is waiting, so it never
// blocks. The tests have no message loop of their own, so anything posted to a window reaches its
// procedure here.
void pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// ADD_FAILURE marks the test as failed but does not leave the function, so an unknown label goes
// on with an empty definition.
WindowDefinition definition_of(std::string const& label)
{
    for (auto const& definition : window_definitions()) {
        if (definition.label == label)
            return definition;
    }
    ADD_FAILURE() << "no definition for " << label;
    return {};
}

// One window together with what its listener heard. The listener writes here through a plain
// pointer, so the object must stay at one address while the window can still raise events.
struct Made {
    std::unique_ptr<WindowBackend> window;
    std::vector<WindowEventKind> events;
    bool prevent_close { false };
};

// Creates a window from its definition with a recording listener. If creation fails, the test is
// marked as failed and `window` stays null, so callers assert on it before using it.
std::unique_ptr<Made> make(std::string const& label)
{
    auto made = std::make_unique<Made>();
    // The address of the heap object does not change when the unique_ptr is returned, so the
    // lambda's pointer stays good in the caller.
    auto* record = made.get();
    auto window = create_win32_window(definition_of(label), "Velmora", [record](WindowEvent const& event) {
        record->events.push_back(event.kind());
        // The flag is read when the event arrives, not when the listener is made, so a test can
        // change its answer between two requests.
        if (event.kind() == WindowEventKind::close_requested && record->prevent_close)
            event.prevent_close();
    });
    // The streamed text is only evaluated when the check fails, so error() is not called on a good
    // result.
    EXPECT_TRUE(window.ok()) << window.error().text;
    if (window.ok())
        made->window = std::move(window.value());
    pump();
    return made;
}

// These two read the style bits from Windows itself, so the tests do not rely only on what the
// backend reports about itself.
LONG_PTR style(WindowBackend const& window) { return GetWindowLongPtrW(win32_window_handle(window), GWL_STYLE); }
LONG_PTR extended(WindowBackend const& window) { return GetWindowLongPtrW(win32_window_handle(window), GWL_EXSTYLE); }

TEST(Win32Window, TheThreeWindowsHaveTheirSizesPlacesAndStyles)
{
    auto main = make("main");
    auto island = make("island");
    auto stage = make("stage");
    ASSERT_TRUE(main->window && island->window && stage->window);
    double const scale = main->window->scale_factor();
    // Adding a half before the cast rounds to the nearest pixel. At a scale of 1.5, 220 becomes
    // 330.5, which is cut to 330.
    auto scaled = [&](int logical) { return int(logical * scale + 0.5); };

    // Width and height are logical and are scaled in the loop. The last three flags are compared
    // with extended style bits, and `decorated` also decides whether WS_POPUP must be absent.
    struct Expected {
        WindowBackend* window;
        char const* title;
        int width, height;
        bool visible, decorated, on_top, tool, layered;
    };
    Expected const expected[] = {
        { main->window.get(), "Velmora", 1200, 820, true, true, false, false, false },
        { island->window.get(), "Velmora Island", 560, 220, true, false, true, true, true },
        { stage->window.get(), "Velmora", 720, 520, false, false, true, true, true },
    };
    for (auto const& e : expected) {
        // Two of the windows share a title, so the width is added to tell which row failed.
        SCOPED_TRACE(e.title + std::string(" ") + std::to_string(e.width));
        EXPECT_EQ(e.window->title(), e.title);
        EXPECT_EQ(e.window->inner_size(), (PhysicalSize { scaled(e.width), scaled(e.height) }));
        EXPECT_EQ(e.window->is_visible(), e.visible);
        EXPECT_EQ(e.window->is_decorated(), e.decorated);
        EXPECT_EQ((extended(*e.window) & WS_EX_TOPMOST) != 0, e.on_top);
        EXPECT_EQ((extended(*e.window) & WS_EX_TOOLWINDOW) != 0, e.tool) << "a taskbar button or none";
        EXPECT_EQ((extended(*e.window) & WS_EX_LAYERED) != 0, e.layered);
        EXPECT_EQ((style(*e.window) & WS_POPUP) != 0, !e.decorated);
    }
    EXPECT_TRUE(style(*main->window) & WS_THICKFRAME) << "main is resizable";
    EXPECT_FALSE(style(*island->window) & WS_THICKFRAME);
    EXPECT_NE(GetForegroundWindow(), win32_window_handle(*island->window)) << "the island took the focus";

    // Main is centred on the work area, frame included; the island where its definition puts it.
    auto monitor = main->window->primary_monitor();
    ASSERT_TRUE(monitor);
    auto outer = main->window->outer_size();
    auto place = main->window->outer_position();
    // Halving whole pixels can lose one, hence the tolerance of 1. In a work area 1920 wide, an
    // outer width of 1217 leaves 703, and half of that is 351 or 352.
    EXPECT_NEAR(place.x, monitor->work_area_position.x + (monitor->work_area_size.width - outer.width) / 2, 1);
    EXPECT_NEAR(place.y, monitor->work_area_position.y + (monitor->work_area_size.height - outer.height) / 2, 1);
    EXPECT_EQ(island->window->outer_position(), (PhysicalPosition { 0, scaled(8) }));

    // The user cannot make main smaller than its minimum, nor resize the island at all.
    MINMAXINFO limits {};
    // Sending the message directly gets the limits the window would give during a drag, without
    // one taking place.
    SendMessageW(win32_window_handle(*main->window), WM_GETMINMAXINFO, 0, LPARAM(&limits));
    RECT minimum { 0, 0, scaled(380), scaled(600) };
    // The minimum applies to the client area, while ptMinTrackSize counts the whole window, so the
    // frame is added first. This can push left and top below zero, hence the subtractions below.
    AdjustWindowRectEx(&minimum, DWORD(style(*main->window)), FALSE, DWORD(extended(*main->window)));
    EXPECT_EQ(limits.ptMinTrackSize.x, minimum.right - minimum.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, minimum.bottom - minimum.top);
    SendMessageW(win32_window_handle(*island->window), WM_GETMINMAXINFO, 0, LPARAM(&limits));
    // An equal minimum and maximum leaves no room to drag in either direction.
    EXPECT_EQ(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
    EXPECT_EQ(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
}

TEST(Win32Window, ClickThroughFullScreenAndDecorationsComeAndGo)
{
    auto island = make("island");
    auto main = make("main");
    ASSERT_TRUE(island->window && main->window);

    ASSERT_TRUE(island->window->set_ignore_cursor_events(true).ok());
    EXPECT_TRUE(extended(*island->window) & WS_EX_TRANSPARENT);
    ASSERT_TRUE(island->window->set_ignore_cursor_events(false).ok());
    EXPECT_FALSE(extended(*island->window) & WS_EX_TRANSPARENT);
    // Turning click-through off must clear only its own bit, since the layered style was there
    // before.
    EXPECT_TRUE(extended(*island->window) & WS_EX_LAYERED) << "the island stays see-through";

    // Taken before full screen, so that leaving it can be checked to restore both size and place
    // exactly.
    auto before = main->window->outer_size();
    auto where = main->window->outer_position();
    ASSERT_TRUE(main->window->set_fullscreen(true).ok());
    auto monitor = main->window->current_monitor();
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(main->window->is_fullscreen());
    // Full screen covers the whole monitor, not just the work area.
    EXPECT_EQ(main->window->outer_size(), monitor->size);
    ASSERT_TRUE(main->window->set_fullscreen(false).ok());
    EXPECT_FALSE(main->window->is_fullscreen());
    EXPECT_EQ(main->window->outer_size(), before);
    EXPECT_EQ(main->window->outer_position(), where);

    auto inner = main->window->inner_size();
    main->window->set_decorations(false);
    EXPECT_FALSE(main->window->is_decorated());
    EXPECT_EQ(main->window->inner_size(), inner) << "the page keeps its size without the frame";
    main->window->set_decorations(true);
    EXPECT_TRUE(main->window->is_decorated());

    main->window->set_always_on_top(true);
    EXPECT_TRUE(main->window->is_always_on_top());
    EXPECT_TRUE(extended(*main->window) & WS_EX_TOPMOST);
    // Four bytes for each pixel: 2 x 2 x 4 = 16. The next line is one byte short and must be
    // refused.
    EXPECT_TRUE(main->window->set_icon(2, 2, std::vector<std::uint8_t>(16, 0x80)).ok());
    EXPECT_FALSE(main->window->set_icon(2, 2, std::vector<std::uint8_t>(15, 0x80)).ok());
    EXPECT_TRUE(main->window->set_theme(ThemeKind::dark).ok());
    EXPECT_EQ(main->window->theme(), ThemeKind::dark);
}

TEST(Win32Window, ACloseRequestAListenerPreventsLeavesTheWindowElseItEnds)
{
    auto stage = make("stage");
    ASSERT_TRUE(stage->window);
    // Kept apart from the backend so that IsWindow can still be asked about it after the close.
    HWND handle = win32_window_handle(*stage->window);
    // Drops the events heard during creation, so the comparison below sees only what the close
    // request caused.
    stage->events.clear();

    stage->prevent_close = true;
    stage->window->request_close();
    pump();
    EXPECT_TRUE(IsWindow(handle));
    // Exactly one event, which also shows that no `destroyed` followed the prevented request.
    EXPECT_EQ(stage->events, (std::vector<WindowEventKind> { WindowEventKind::close_requested }));

    stage->prevent_close = false;
    stage->window->request_close();
    pump();
    EXPECT_FALSE(IsWindow(handle));
    ASSERT_FALSE(stage->events.empty());
    EXPECT_EQ(stage->events.back(), WindowEventKind::destroyed);
    // The backend object outlives its window: queries then give empty values and commands return
    // an error.
    EXPECT_EQ(stage->window->inner_size(), (PhysicalSize {})) << "a closed window answers as one";
    EXPECT_FALSE(stage->window->set_fullscreen(true).ok());
}

TEST(Win32Window, MonitorsAreListedWithTheirWorkAreasAndScale)
{
    auto main = make("main");
    ASSERT_TRUE(main->window);
    auto monitors = main->window->available_monitors();
    ASSERT_FALSE(monitors.empty());
    auto primary = main->window->primary_monitor();
    ASSERT_TRUE(primary);
    // Windows puts the primary monitor's top left corner at the origin of the virtual screen, so
    // half its size, used below, is its centre without an offset.
    EXPECT_EQ(primary->position, (PhysicalPosition { 0, 0 }));
    EXPECT_GT(primary->size.width, 0);
    EXPECT_LE(primary->work_area_size.height, primary->size.height);
    EXPECT_GE(primary->scale_factor, 1.0);
    auto found = main->window->monitor_from_point(primary->size.width / 2.0, primary->size.height / 2.0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, primary->name);
    // A point far from any monitor must give nothing, not the nearest monitor.
    EXPECT_FALSE(main->window->monitor_from_point(-100000, -100000));
}

// Run by scripts/run-windows-tests.sh a second time in a prefix set to 144 dots per inch (150 %),
// which it names in VELMORA_TEST_DPI.
TEST(Win32Window, AtOneAndAHalfTheWindowsAreOneAndAHalfTimesTheirLogicalSize)
{
    char dpi[8] = {};
    // An unset variable returns 0, so the comparison is not reached. GTEST_SKIP returns from the
    // test before any window is made.
    if (!GetEnvironmentVariableA("VELMORA_TEST_DPI", dpi, sizeof dpi) || std::string(dpi) != "144")
        GTEST_SKIP() << "the run at 144 dpi checks this";
    auto main = make("main");
    auto island = make("island");
    ASSERT_TRUE(main->window && island->window);
    EXPECT_DOUBLE_EQ(main->window->scale_factor(), 1.5);
    // The sizes are written out instead of computed from scale_factor(), so a wrong factor cannot
    // cancel itself out: 1200 x 1.5 = 1800 and 820 x 1.5 = 1230.
    EXPECT_EQ(main->window->inner_size(), (PhysicalSize { 1800, 1230 }));
    EXPECT_EQ(island->window->inner_size(), (PhysicalSize { 840, 330 }));
    // Positions scale like sizes: 8 x 1.5 = 12.
    EXPECT_EQ(island->window->outer_position(), (PhysicalPosition { 0, 12 }));
}

} // namespace
