#include "platform/window_geometry.h"

#include "support/fake_shell.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;
using velmora::testing::DeliveredEvent;
using velmora::testing::FakeShell;

// The toolkits raise a move and a resize together for every configure; the page hears only what
// changed, in the window's own page.
TEST(WindowGeometry, OnlyChangedValuesReachTheWindowsOwnPage)
{
    struct Step {
        PhysicalPosition position;
        PhysicalSize size;
        std::vector<DeliveredEvent> heard;
    };
    Step const steps[] = {
        // The first configure is where the window starts.
        { { 100, 50 }, { 700, 900 }, {} },
        { { 100, 50 }, { 700, 900 }, {} },
        { { 340, 60 }, { 700, 900 }, { { "shell:window-moved", Json { { "x", 340 }, { "y", 60 } } } } },
        { { 340, 60 }, { 500, 700 }, { { "shell:window-resized", Json { { "width", 500 }, { "height", 700 } } } } },
        { { -20, 5 }, { 640, 480 },
            { { "shell:window-moved", Json { { "x", -20 }, { "y", 5 } } },
                { "shell:window-resized", Json { { "width", 640 }, { "height", 480 } } } } },
    };
    FakeShell fake({ "main", "island", "stage" });
    App app = fake.app();
    auto& stage = fake["stage"];
    for (auto const& step : steps) {
        stage.delivered.clear();
        stage.position = step.position;
        stage.size = step.size;
        app.dispatch_window_event(*app.window("stage"), WindowEvent(WindowEventKind::moved));
        app.dispatch_window_event(*app.window("stage"), WindowEvent(WindowEventKind::resized));
        EXPECT_EQ(stage.delivered, step.heard) << step.position.x << "," << step.size.width;
    }
    EXPECT_TRUE(fake["main"].delivered.empty());
    EXPECT_TRUE(fake["island"].delivered.empty());
}

TEST(WindowGeometry, EachWindowKeepsItsOwnStartingPoint)
{
    FakeShell fake({ "main", "stage" });
    App app = fake.app();
    fake["main"].position = { 0, 0 };
    fake["stage"].position = { 0, 0 };
    app.dispatch_window_event(*app.window("main"), WindowEvent(WindowEventKind::moved));
    fake["stage"].position = { 9, 9 };
    // The stage's first move is its start, whatever main saw before.
    app.dispatch_window_event(*app.window("stage"), WindowEvent(WindowEventKind::moved));
    EXPECT_TRUE(fake["stage"].delivered.empty());
    // A focus change on its own tells nothing.
    app.dispatch_window_event(*app.window("stage"), WindowEvent(WindowEventKind::focused));
    EXPECT_TRUE(fake["stage"].delivered.empty());
}

TEST(WindowGeometry, EventNamesAreTheHostsOwn)
{
    for (auto name : window_geometry_events)
        EXPECT_TRUE(is_host_event_name(name)) << name;
}

} // namespace
