// The pointer as the hot-zone poller reads it: its place on the screen and whether the left or the
// right button is held.

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/pointer.h"

namespace {

using namespace velmora;

// Injects one button event at the cursor's present place, then waits 50 ms so the button state can
// settle before it is read. A failed ASSERT leaves only this function, not the calling test.
void press(DWORD flag)
{
    INPUT input {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    ASSERT_EQ(SendInput(1, &input, int(sizeof(input))), 1u);
    Sleep(50);
}

TEST(PointerState, FollowsTheCursorThatTheSystemMoved)
{
    auto pointer = PointerState::create();
    ASSERT_TRUE(pointer.ok());
    // The corner 0,0 is included because it is a real position and must not be taken for "no
    // position".
    for (POINT const place : { POINT { 137, 59 }, POINT { 3, 401 }, POINT { 0, 0 } }) {
        ASSERT_TRUE(SetCursorPos(place.x, place.y));
        auto const position = pointer.value()->position();
        ASSERT_TRUE(position.has_value());
        EXPECT_EQ(*position, (PhysicalPosition { place.x, place.y }));
    }
}

TEST(PointerState, CountsTheLeftAndRightButtonsButNotTheMiddleOne)
{
    auto pointer = PointerState::create();
    ASSERT_TRUE(pointer.ok());
    ASSERT_TRUE(SetCursorPos(300, 300));
    struct Case {
        char const* button;
        DWORD down;
        DWORD up;
        bool counts;
    };
    Case const cases[] = {
        { "left", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, true },
        { "right", MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, true },
        { "middle", MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, false },
    };
    // A button already held at the start would make the results below meaningless.
    EXPECT_FALSE(pointer.value()->left_or_right_held());
    for (Case const& c : cases) {
        press(c.down);
        // EXPECT and not ASSERT, so the release below is still sent when this fails and no button
        // stays down.
        EXPECT_EQ(pointer.value()->left_or_right_held(), c.counts) << c.button << " down";
        press(c.up);
        EXPECT_FALSE(pointer.value()->left_or_right_held()) << c.button << " up";
    }
}

} // namespace
