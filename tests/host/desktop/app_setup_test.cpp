/*
 * Calls the handlers for global shortcuts, the tray and window events directly, against a fake
 * shell with named windows. Each case builds a fresh shell, makes an App from it, calls a handler
 * and then reads the outcome back from the fake: the journal of window actions, the events
 * delivered to each window, its visibility and the loop's quit code. The close tests also put a
 * DesktopState into the shell before the handler runs, because the tray held there decides whether
 * closing main hides it or ends the program.
 */
#include "desktop/app_setup.h"

#include "desktop/desktop_state.h"
#include "desktop/startup_callbacks.h"
#include "support/fake_desktop.h"
#include "support/fake_shell.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;
using velmora::testing::FakeDesktop;
using velmora::testing::FakeShell;

using Events = std::vector<velmora::testing::DeliveredEvent>;

// The expected chords are spelled out here and not read from hotkey_bindings, so a change to that
// table makes the comparisons below fail.
Shortcut const mic { modifier_ctrl | modifier_shift, ShortcutKey::space };
Shortcut const conversation { modifier_ctrl | modifier_alt | modifier_shift, ShortcutKey::space };
Shortcut const clipboard { modifier_ctrl | modifier_shift, ShortcutKey::c };
Shortcut const dictation { modifier_ctrl | modifier_shift, ShortcutKey::d };

TEST(GlobalShortcutHandler, EachPressSendsItsOwnEventToEveryWindowAndReleasesNothing)
{
    struct Case {
        Shortcut shortcut;
        ShortcutState state;
        Events expected;
    };
    // The released row uses the same chord as the first, so only the state keeps it silent: one
    // press and release gives one event. The last row is the mic chord without shift, which shows
    // that the modifiers must match in full. The clipboard chord has its own test because it also
    // acts on the main window.
    Case const cases[] = {
        { mic, ShortcutState::pressed, { { "desktop:hotkey-mic", nullptr } } },
        { conversation, ShortcutState::pressed, { { "desktop:hotkey-conversation", nullptr } } },
        { dictation, ShortcutState::pressed, { { "desktop:dictation-toggle", nullptr } } },
        { mic, ShortcutState::released, {} },
        { { modifier_ctrl, ShortcutKey::space }, ShortcutState::pressed, {} },
    };
    for (auto const& c : cases) {
        FakeShell fake({ "main", "island", "stage" });
        App app = fake.app();
        handle_global_shortcut(app, c.shortcut, c.state);
        for (auto const* label : { "main", "island", "stage" })
            EXPECT_EQ(fake[label].delivered, c.expected) << label;
    }
}

TEST(GlobalShortcutHandler, ClipboardAssistShowsMainFirst)
{
    FakeShell fake({ "main", "island", "stage" });
    // Main starts hidden and minimized, so all three window actions in the journal are really
    // needed to bring it to the user.
    fake["main"].visible = false;
    fake["main"].minimized = true;
    App app = fake.app();
    handle_global_shortcut(app, clipboard, ShortcutState::pressed);
    EXPECT_EQ(fake.journal, (std::vector<std::string> { "main.unminimize", "main.show", "main.focus" }));
    EXPECT_EQ(fake["main"].delivered, (Events { { "desktop:clipboard-assist", nullptr } }));
}

TEST(HotkeyBindings, AreTheFiveChordsInMatchingOrder)
{
    ASSERT_EQ(hotkey_bindings.size(), 5u);
    EXPECT_EQ(hotkey_bindings[0].shortcut, mic);
    EXPECT_EQ(hotkey_bindings[1].shortcut, conversation);
    // The stored text keeps its {} unfilled; it is a template whose placeholder is still to be
    // replaced.
    EXPECT_EQ(hotkey_bindings[4].failure_text, "No se pudo registrar el atajo de dictado: {}");
    // Compares each pair once, 4 + 3 + 2 + 1 = 10 for five chords. If two were equal, a press
    // could not tell which action was meant.
    for (std::size_t i = 0; i < hotkey_bindings.size(); ++i) {
        for (std::size_t j = i + 1; j < hotkey_bindings.size(); ++j)
            EXPECT_NE(hotkey_bindings[i].shortcut, hotkey_bindings[j].shortcut);
    }
}

TEST(TrayHandlers, MenuItemsAndClicks)
{
    struct Case {
        char const* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*act)(App&);
        std::vector<std::string> journal;
        Events events;
    };
    // The "left release" row gives only the kind and relies on the event's defaults for button and
    // state. The two rows after it change one of these each, and either change is enough for the
    // click to do nothing.
    Case const cases[] = {
        { "Mostrar", [](App& a) { handle_tray_menu_event(a, "show"); },
            { "main.unminimize", "main.show", "main.focus" }, {} },
        { "Hablar", [](App& a) { handle_tray_menu_event(a, "talk"); }, {}, { { "desktop:hotkey-mic", nullptr } } },
        { "Plática fluida", [](App& a) { handle_tray_menu_event(a, "conversation"); }, {},
            { { "desktop:hotkey-conversation", nullptr } } },
        { "an unknown id", [](App& a) { handle_tray_menu_event(a, "Salir"); }, {}, {} },
        { "left release", [](App& a) { handle_tray_icon_event(a, { TrayIconEvent::Kind::click }); },
            { "main.unminimize", "main.show", "main.focus" }, {} },
        { "left press",
            [](App& a) {
                handle_tray_icon_event(a, { TrayIconEvent::Kind::click, TrayMouseButton::left, TrayButtonState::down });
            },
            {}, {} },
        { "right release",
            [](App& a) {
                handle_tray_icon_event(a, { TrayIconEvent::Kind::click, TrayMouseButton::right, TrayButtonState::up });
            },
            {}, {} },
        { "double click",
            [](App& a) {
                handle_tray_icon_event(
                    a, { TrayIconEvent::Kind::double_click, TrayMouseButton::left, TrayButtonState::down });
            },
            {}, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        FakeShell fake({ "main", "island", "stage" });
        App app = fake.app();
        c.act(app);
        EXPECT_EQ(fake.journal, c.journal);
        // No row acts on the stage window itself, so an event found there shows that it was sent
        // beyond main.
        EXPECT_EQ(fake["stage"].delivered, c.events);
    }
}

// A tray that only answers is_shown with the value fixed at construction; its other overrides do
// nothing. That answer is the one thing the close tests vary between trays.
class ShownTray final : public Tray {
public:
    explicit ShownTray(bool shown)
        : Tray("main-tray")
        , m_shown(shown)
    { }
    bool is_shown() const override { return m_shown; }
    Result<void> set_image(TrayImage const&) override { return {}; }
    bool activate_menu_item(std::string const&) override { return false; }
    std::vector<TrayMenuEntry> menu_entries() const override { return {}; }

private:
    bool m_shown;
};

TEST(CloseRequests, HideTheWindowAndTheStageSaysSo)
{
    FakeShell fake({ "main", "island", "stage" });
    FakeDesktop desktop;
    // The state must be managed before the next line fetches it, since the returned pointer is
    // used at once to store the tray.
    fake.core->state.manage<DesktopState>(desktop.services());
    fake.core->state.get<DesktopState>()->tray = std::make_unique<ShownTray>(true);
    App app = fake.app();

    for (auto const* label : { "main", "island", "stage" }) {
        // The handler reports through this flag that the default closing must not go ahead. It is
        // declared inside the loop so that a true from one window cannot pass for the next.
        bool prevented = false;
        handle_window_event(app, *app.window(label), WindowEvent(WindowEventKind::close_requested, &prevented));
        EXPECT_TRUE(prevented) << label;
        EXPECT_FALSE(fake[label].visible) << label;
    }
    // Three windows were closed but each list holds a single event, so closing main or island
    // announces nothing, and the stage's event reaches all three windows, itself included.
    Events const closed { { "stage:closed", nullptr } };
    EXPECT_EQ(fake["main"].delivered, closed);
    EXPECT_EQ(fake["island"].delivered, closed);
    EXPECT_EQ(fake["stage"].delivered, closed);

    // Another kind of event carries the same pointer and must leave the flag untouched.
    bool prevented = false;
    handle_window_event(app, *app.window("stage"), WindowEvent(WindowEventKind::focused, &prevented));
    EXPECT_FALSE(prevented);
}

TEST(CloseRequests, WithoutAShownTrayClosingMainEndsTheProgramInsteadOfHidingIt)
{
    // No tray at all and a tray that exists but is not shown must give the same result, since
    // neither offers the user a way back to a hidden window.
    for (bool have_tray : { false, true }) {
        FakeShell fake({ "main" });
        FakeDesktop desktop;
        fake.core->state.manage<DesktopState>(desktop.services());
        if (have_tray)
            fake.core->state.get<DesktopState>()->tray = std::make_unique<ShownTray>(false);
        App app = fake.app();
        bool prevented = false;
        handle_window_event(app, *app.window("main"), WindowEvent(WindowEventKind::close_requested, &prevented));
        // The exit goes through the loop with code 0. The window is neither hidden nor closed by
        // default handling, so it is still visible and the flag is still set.
        EXPECT_EQ(fake.loop->quit_code, 0) << "the program ends";
        EXPECT_TRUE(fake["main"].visible);
        EXPECT_TRUE(prevented);
    }
}

} // namespace
