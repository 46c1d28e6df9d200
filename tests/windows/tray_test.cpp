// The notification-area icon: added with its tooltip and menu, the shell's mouse notices turned
// into icon events, a menu choice reaching its handler, and the icon back after a new shell starts.

#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/tray.h"
#include "support/windows_test_support.h"

namespace {

using namespace velmora;

constexpr UINT icon_message = WM_APP + 2; // as the tray asked the shell to send it

TrayDescription description()
{
    TrayDescription tray;
    tray.id = "main";
    tray.tooltip = "Velmora — asistente";
    tray.menu = { { "show", "Mostrar", true }, TrayMenuEntry::separator(), { "later", "Más tarde", false },
        { "quit", "Salir", true } };
    // Two by two pixels at four bytes each make the 16 bytes.
    tray.image = TrayImage { 2, 2, std::vector<std::uint8_t>(16, 0xFF) };
    return tray;
}

// The shell's notice for one mouse event over the icon (version 4: the event and the icon's id).
void notify(UINT event, int x = 100, int y = 100)
{
    // The window is found by its class name alone, so a test should keep just one tray alive.
    HWND window = FindWindowW(L"VelmoraTrayWindow", nullptr);
    ASSERT_NE(window, nullptr);
    // SendMessageW returns only after the window has handled the notice, so its events are already
    // recorded when notify returns. The position travels in wParam, and lParam holds the event in
    // its low word and icon id 1 in its high word.
    SendMessageW(window, icon_message, MAKEWPARAM(x, y), MAKELPARAM(event, 1));
}

// Handles what is already queued on this thread and returns as soon as the queue is empty, without
// waiting for more.
void pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The tray's handlers write here through a reference, so it is declared before the tray and
// outlives it.
struct Seen {
    std::vector<TrayIconEvent> icon;
    std::vector<std::string> menu;
};

std::unique_ptr<Tray> make_tray(Seen& seen, bool menu_on_left_click = false)
{
    auto tray_description = description();
    tray_description.menu_on_left_click = menu_on_left_click;
    auto tray = Tray::create(
        tray_description, [&](TrayIconEvent const& event) { seen.icon.push_back(event); },
        [&](std::string const& id) { seen.menu.push_back(id); });
    EXPECT_TRUE(tray.ok()) << tray.error().text;
    // A null result lets the calling test stop at its own ASSERT_TRUE(tray).
    return tray.ok() ? std::move(tray.value()) : nullptr;
}

TEST(Tray, IsAddedWithItsMenuAndRunsOnlyEnabledEntries)
{
    Seen seen;
    auto tray = make_tray(seen);
    ASSERT_TRUE(tray);
    EXPECT_TRUE(tray->is_shown());
    auto entries = tray->menu_entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[1].is_separator());
    EXPECT_TRUE(tray->activate_menu_item("quit"));
    EXPECT_FALSE(tray->activate_menu_item("later")) << "a disabled entry";
    EXPECT_FALSE(tray->activate_menu_item("")) << "a separator";
    EXPECT_FALSE(tray->activate_menu_item("nothing"));
    EXPECT_EQ(seen.menu, (std::vector<std::string> { "quit" }));
    EXPECT_TRUE(tray->set_image(TrayImage { 1, 1, { 1, 2, 3, 4 } }).ok());
    // A 2 by 2 image needs 16 bytes, so three are refused, while the 1 by 1 image above has
    // exactly its four.
    EXPECT_FALSE(tray->set_image(TrayImage { 2, 2, { 1, 2, 3 } }).ok());
}

TEST(Tray, TheShellsMouseNoticesBecomeIconEvents)
{
    Seen seen;
    auto tray = make_tray(seen);
    ASSERT_TRUE(tray);
    struct Case {
        UINT notice;
        TrayIconEvent::Kind kind;
        TrayMouseButton button;
        TrayButtonState state;
    };
    // The right button's release is missing on purpose: it opens the menu, whose own loop would
    // hold up the test, and has a test of its own.
    Case const cases[] = {
        { WM_LBUTTONDOWN, TrayIconEvent::Kind::click, TrayMouseButton::left, TrayButtonState::down },
        { WM_LBUTTONUP, TrayIconEvent::Kind::click, TrayMouseButton::left, TrayButtonState::up },
        { WM_LBUTTONDBLCLK, TrayIconEvent::Kind::double_click, TrayMouseButton::left, TrayButtonState::down },
        { WM_MBUTTONUP, TrayIconEvent::Kind::click, TrayMouseButton::middle, TrayButtonState::up },
        { WM_RBUTTONDOWN, TrayIconEvent::Kind::click, TrayMouseButton::right, TrayButtonState::down },
    };
    for (auto const& c : cases)
        notify(c.notice);
    notify(NIN_BALLOONSHOW); // the shell's own notices are no clicks
    // Must stop the test on a mismatch, since the loop below indexes both lists together. It also
    // shows that the balloon notice added nothing.
    ASSERT_EQ(seen.icon.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen.icon[i].kind, cases[i].kind);
        EXPECT_EQ(seen.icon[i].button, cases[i].button);
        EXPECT_EQ(seen.icon[i].state, cases[i].state);
    }
    EXPECT_TRUE(seen.menu.empty()) << "a left click opens no menu unless asked to";
}

TEST(Tray, TheRightButtonsReleaseOpensTheMenuAndAChoiceReachesItsHandler)
{
    Seen seen;
    auto tray = make_tray(seen);
    ASSERT_TRUE(tray);
    // The menu runs its own loop until a choice: the first entry, picked from the keyboard.
    std::thread chooser([] {
        // The notify call below does not return until the menu closes, so the keys have to come
        // from another thread. The delay gives the menu time to open before they are sent.
        Sleep(500);
        velmora::test::press_keys({ VK_DOWN, VK_RETURN });
    });
    notify(WM_RBUTTONUP, 200, 200);
    chooser.join();
    // Delivers anything the menu choice left in this thread's queue before the result is checked.
    pump();
    EXPECT_EQ(seen.menu, (std::vector<std::string> { "show" }));
}

TEST(Tray, ANewShellGetsTheIconAgain)
{
    Seen seen;
    auto tray = make_tray(seen);
    ASSERT_TRUE(tray);
    ASSERT_TRUE(tray->is_shown());
    HWND window = FindWindowW(L"VelmoraTrayWindow", nullptr);
    ASSERT_NE(window, nullptr);
    // Windows sends this registered message to top-level windows when the taskbar is created anew,
    // and registering the same text gives the same number in every program. Sending it directly
    // imitates a shell restart without one.
    SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(tray->is_shown());
    tray.reset();
    EXPECT_EQ(FindWindowW(L"VelmoraTrayWindow", nullptr), nullptr) << "the icon's window outlived the tray";
}

} // namespace
