#include "platform/linux/drag_watch.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

// The display as a script plays it: who takes the drag selection, whether a button is held, and
// the watcher's ticks, run by hand.
struct FakeDisplay {
    std::function<void(bool)> owner_changed;
    std::function<void()> tick;
    bool held { false };
    int ticking_started { 0 };
};

class FakeSignals final : public DragSignals {
public:
    explicit FakeSignals(FakeDisplay& display)
        : m_display(display)
    { }
    void watch_owner(std::function<void(bool)> changed) override { m_display.owner_changed = std::move(changed); }
    bool button_held() override { return m_display.held; }
    void start_ticking(std::function<void()> tick) override
    {
        ++m_display.ticking_started;
        m_display.tick = std::move(tick);
    }
    void stop_ticking() override { m_display.tick = nullptr; }

private:
    FakeDisplay& m_display;
};

// One letter a step: T a program takes the selection, G it gives it up (or goes away), P a button
// is pressed, R released, . a tick (when the watcher asked for them). The watcher's answers, one
// a change: + a drag began, - it ended.
std::string play(std::string const& steps)
{
    FakeDisplay display;
    std::string told;
    DragWatch watch(std::make_unique<FakeSignals>(display), [&](bool dragging) { told += dragging ? '+' : '-'; });
    for (char step : steps) {
        switch (step) {
        case 'T':
            display.owner_changed(true);
            break;
        case 'G':
            display.owner_changed(false);
            break;
        case 'P':
            display.held = true;
            break;
        case 'R':
            display.held = false;
            break;
        case '.':
            if (display.tick)
                display.tick();
            break;
        default:
            ADD_FAILURE() << "no step " << step;
        }
        EXPECT_EQ(watch.dragging(), !told.empty() && told.back() == '+') << steps;
        // Ticks run exactly while a drag is followed.
        EXPECT_EQ(static_cast<bool>(display.tick), watch.dragging()) << steps;
    }
    return told;
}

TEST(DragWatch, FollowsADragFromTheSelectionTakenToTheButtonLetGo)
{
    struct Case {
        char const* steps;
        char const* told;
        char const* what;
    };
    for (auto const& [steps, told, what] : {
             Case { "PT...R.", "+-", "a drag carried by the pointer to its drop" },
             Case { "PT..R.PT..R.", "+-+-", "the same source's next drag takes the selection anew" },
             Case { "PT..G", "+-", "the source lets the selection go or goes away mid-drag" },
             Case { "PT.T.T.R.", "+-", "another program taking the selection mid-drag is the same drag" },
             Case { "PT.R", "+", "a release is seen at the next tick, not before" },
             Case { "T.P.R.", "", "a selection taken with no button held is no drag to follow" },
             Case { "PTR..G.", "+-", "the ticks stop at the release; the later letting go changes nothing" },
             Case { "PG.R.", "", "a selection given up is no drag" },
             Case { "P....R", "", "a button held with no selection taken is a plain press" },
         })
        EXPECT_EQ(play(steps), told) << what;
}

TEST(DragWatch, StopsTickingWhenItGoesAwayMidDrag)
{
    FakeDisplay display;
    {
        DragWatch watch(std::make_unique<FakeSignals>(display), [](bool) {});
        display.held = true;
        display.owner_changed(true);
        ASSERT_TRUE(display.tick);
    }
    EXPECT_FALSE(display.tick);
    EXPECT_EQ(display.ticking_started, 1);
}

} // namespace
} // namespace velmora
