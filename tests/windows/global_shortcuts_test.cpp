// Chords typed anywhere reach the service's handler once per press and release, and a chord taken
// by someone else is refused without costing the others.

#include <windows.h>

#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/global_shortcuts.h"

namespace {

using namespace velmora;
using namespace std::chrono_literals;

struct Event {
    Shortcut shortcut;
    ShortcutState state;
    bool operator==(Event const&) const = default;
};

class Recorder {
public:
    GlobalShortcuts::Handler handler()
    {
        return [this](Shortcut shortcut, ShortcutState state) {
            std::lock_guard lock(m_mutex);
            m_seen.push_back({ shortcut, state });
        };
    }

    // What arrived once `count` events have, or when the time is up (a lost chord fails, not hangs).
    std::vector<Event> wait_for(std::size_t count)
    {
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard lock(m_mutex);
                if (m_seen.size() >= count)
                    break;
            }
            std::this_thread::sleep_for(10ms);
        }
        // A little longer, so that an event too many shows as well.
        std::this_thread::sleep_for(150ms);
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::vector<Event> m_seen;
};

void key(WORD virtual_key, bool up)
{
    INPUT input {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtual_key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
    std::this_thread::sleep_for(30ms);
}

// Modifiers down, the key down `repeats` times as a held key does, then everything up.
void type_chord(std::vector<WORD> const& modifiers, WORD virtual_key, int repeats = 1)
{
    for (auto modifier : modifiers)
        key(modifier, false);
    for (int i = 0; i < repeats; ++i)
        key(virtual_key, false);
    std::this_thread::sleep_for(100ms);
    key(virtual_key, true);
    for (auto modifier : modifiers)
        key(modifier, true);
}

Shortcut const mic { modifier_ctrl, ShortcutKey::space };
Shortcut const dictation { modifier_ctrl | modifier_shift, ShortcutKey::d };
Shortcut const clipboard { modifier_ctrl | modifier_alt, ShortcutKey::c };

TEST(GlobalShortcuts, AChordGivesOnePressAndOneReleaseEvenWhenHeld)
{
    Recorder recorder;
    auto service = GlobalShortcuts::create(recorder.handler());
    ASSERT_TRUE(service.ok()) << service.error().text;
    ASSERT_TRUE(service.value()->register_shortcut(mic).ok());
    ASSERT_TRUE(service.value()->register_shortcut(dictation).ok());

    type_chord({ VK_CONTROL }, VK_SPACE, 4);
    type_chord({ VK_CONTROL, VK_SHIFT }, 'D');
    type_chord({ VK_SHIFT }, VK_SPACE); // not a chord of ours
    EXPECT_EQ(recorder.wait_for(4),
        (std::vector<Event> { { mic, ShortcutState::pressed }, { mic, ShortcutState::released },
            { dictation, ShortcutState::pressed }, { dictation, ShortcutState::released } }));
}

TEST(GlobalShortcuts, AChordSomeoneElseHoldsIsRefusedAndTheOthersStillWork)
{
    Recorder other, ours;
    auto holder = GlobalShortcuts::create(other.handler());
    ASSERT_TRUE(holder.ok());
    ASSERT_TRUE(holder.value()->register_shortcut(dictation).ok());

    auto service = GlobalShortcuts::create(ours.handler());
    ASSERT_TRUE(service.ok());
    EXPECT_TRUE(service.value()->register_shortcut(mic).ok());
    auto refused = service.value()->register_shortcut(dictation);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "otro programa ya usa esta combinación de teclas");
    EXPECT_TRUE(service.value()->register_shortcut(clipboard).ok());

    type_chord({ VK_CONTROL, VK_MENU }, 'C');
    EXPECT_EQ(ours.wait_for(2),
        (std::vector<Event> { { clipboard, ShortcutState::pressed }, { clipboard, ShortcutState::released } }));
}

} // namespace
