// Real key presses through XTest on the display xvfb-run gives this suite.

// GoogleTest before Xlib: Xlib defines macros (None, Bool) that GoogleTest uses as names.
#include <gtest/gtest.h>

#include "platform/global_shortcuts.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace velmora;
using namespace std::chrono_literals;

struct Seen {
    Shortcut shortcut;
    ShortcutState state;
    bool operator==(Seen const&) const = default;
};

class Recorder {
public:
    GlobalShortcuts::Handler handler()
    {
        return [this](Shortcut shortcut, ShortcutState state) {
            std::lock_guard lock(m_mutex);
            m_seen.push_back({ shortcut, state });
            m_changed.notify_all();
        };
    }

    // Everything seen once `count` events have arrived (or the wait ran out), after a short quiet
    // spell so late extras show up too.
    std::vector<Seen> wait_for(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 5s, [&] { return m_seen.size() >= count; });
        lock.unlock();
        std::this_thread::sleep_for(150ms);
        lock.lock();
        return m_seen;
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_seen.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Seen> m_seen;
};

class Keyboard {
public:
    Keyboard()
        : m_display(XOpenDisplay(nullptr))
    { }
    ~Keyboard()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display* display() const { return m_display; }

    void key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, symbol), down ? True : False, CurrentTime);
        XSync(m_display, False);
    }
    void chord(std::vector<KeySym> const& keys, std::chrono::milliseconds hold = 50ms)
    {
        for (auto symbol : keys)
            key(symbol, true);
        std::this_thread::sleep_for(hold);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            key(*it, false);
    }

private:
    Display* m_display;
};

Shortcut const mic { modifier_ctrl | modifier_shift, ShortcutKey::space };
Shortcut const conversation { modifier_ctrl | modifier_alt | modifier_shift, ShortcutKey::space };
Shortcut const clipboard { modifier_ctrl | modifier_shift, ShortcutKey::c };
Shortcut const read_aloud { modifier_ctrl | modifier_shift, ShortcutKey::l };
Shortcut const dictation { modifier_ctrl | modifier_shift, ShortcutKey::d };

class GlobalShortcutsOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m_keyboard.display(), nullptr) << "no X display: run under xvfb-run";
        auto service = GlobalShortcuts::create(m_recorder.handler());
        ASSERT_TRUE(service.ok()) << service.error().text;
        m_service = std::move(service).value();
    }

    void register_all()
    {
        for (auto shortcut : { mic, conversation, clipboard, read_aloud, dictation })
            ASSERT_TRUE(m_service->register_shortcut(shortcut).ok());
    }

    Recorder m_recorder;
    Keyboard m_keyboard;
    std::unique_ptr<GlobalShortcuts> m_service;
};

TEST_F(GlobalShortcutsOnX11, HoldingAChordGivesOnePressAndOneRelease)
{
    register_all();
    // Held past the server's auto-repeat delay, which would otherwise send more presses.
    m_keyboard.chord({ XK_Control_L, XK_Shift_L, XK_space }, 900ms);
    EXPECT_EQ(m_recorder.wait_for(2),
        (std::vector<Seen> { { mic, ShortcutState::pressed }, { mic, ShortcutState::released } }));
}

TEST_F(GlobalShortcutsOnX11, TheConversationChordIsNeverAlsoTheMicChord)
{
    register_all();
    m_keyboard.chord({ XK_Control_L, XK_Alt_L, XK_Shift_L, XK_space });
    EXPECT_EQ(m_recorder.wait_for(2),
        (std::vector<Seen> { { conversation, ShortcutState::pressed }, { conversation, ShortcutState::released } }));
}

TEST_F(GlobalShortcutsOnX11, CapsLockDoesNotHideAChord)
{
    register_all();
    m_keyboard.chord({ XK_Caps_Lock });
    m_keyboard.chord({ XK_Control_L, XK_Shift_L, XK_l });
    m_keyboard.chord({ XK_Caps_Lock });
    auto seen = m_recorder.wait_for(2);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (Seen { read_aloud, ShortcutState::pressed }));
}

TEST_F(GlobalShortcutsOnX11, AChordAnotherProgramHoldsIsRefusedAlone)
{
    // Another client takes Ctrl+Shift+D first, as a running program would.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    KeyCode d = XKeysymToKeycode(other, XK_d);
    XGrabKey(other, d, ControlMask | ShiftMask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    EXPECT_TRUE(m_service->register_shortcut(mic).ok());
    auto refused = m_service->register_shortcut(dictation);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "otro programa ya usa esta combinación de teclas");
    EXPECT_TRUE(m_service->register_shortcut(clipboard).ok());

    m_keyboard.chord({ XK_Control_L, XK_Shift_L, XK_c });
    auto seen = m_recorder.wait_for(2);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (Seen { clipboard, ShortcutState::pressed }));
    XCloseDisplay(other);
}

} // namespace
