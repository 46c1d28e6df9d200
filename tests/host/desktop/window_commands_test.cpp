/*
 * Checks which shell calls the window commands make, and in what order, against a FakeShell
 * instead of real windows. A test names the windows that exist, sets what they report, and runs
 * commands on the App the fake hands out. It then compares the fake's journal of calls, or the
 * fields the calls changed. Fields a test sets directly leave no journal entry, so an empty
 * journal means the command itself made no recorded call.
 */
#include "desktop/window_commands.h"

#include "support/fake_shell.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;
using velmora::testing::FakeShell;

// The work area ends 40 px above the bottom, 1040 of 1080, so a result shows which of the two
// heights it was computed from.
MonitorInfo monitor(int x, int width, int height, double scale)
{
    MonitorInfo m;
    m.position = { x, 0 };
    m.size = { width, height };
    m.work_area_position = { x, 0 };
    m.work_area_size = { width, height - 40 };
    m.scale_factor = scale;
    return m;
}

TEST(StageShow, AppliesSizePositionOnTopShowAndFocusInThatOrder)
{
    FakeShell fake({ "main", "island", "stage" });
    fake["island"].current = monitor(0, 1920, 1080, 1.25);
    App app = fake.app();
    ASSERT_TRUE(stage_show(app, 700, 900, std::nullopt, std::nullopt).ok());
    // At scale 1.25, 700 becomes 875, while 900 becomes 1125 and is cut to 918, which is 85 % of
    // 1080. Centring gives (1920 - 875) / 2 = 522.5, truncated to 522. Size and place come before
    // the show, so the stage does not appear at its old place first.
    EXPECT_EQ(fake.journal,
        (std::vector<std::string> {
            "stage.size(875x918)", "stage.position(522,62)", "stage.on_top(on)", "stage.show", "stage.focus" }));
}

TEST(StageShow, MissingStageOrMonitorChangesNothing)
{
    FakeShell no_stage({ "main", "island" });
    App app = no_stage.app();
    auto missing = stage_show(app, 700, 900, std::nullopt, std::nullopt);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "sin ventana stage");

    FakeShell no_monitor({ "main", "stage" });
    no_monitor["stage"].visible = false;
    App app2 = no_monitor.app();
    auto none = stage_show(app2, 700, 900, 10, 10);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().text, "sin monitor");
    // The monitor has to be found before the first window call, or a failed show would leave the
    // stage half changed.
    EXPECT_TRUE(no_monitor.journal.empty());
    EXPECT_FALSE(no_monitor["stage"].visible);
}

TEST(StageShow, AnchoredOnTheListedMonitorIsNotKeptOnTop)
{
    FakeShell fake({ "main", "island", "stage" });
    fake["stage"].monitors = { monitor(0, 1920, 1080, 1.25) };
    fake["stage"].primary = monitor(0, 1920, 1080, 1.25);
    App app = fake.app();
    ASSERT_TRUE(stage_show(app, 700, 900, 1400, 100).ok());
    // 1400 + 875 = 2275 would pass the right edge at 1920, so x is pulled back to 1920 - 875 =
    // 1045.
    EXPECT_EQ(fake["stage"].position, (PhysicalPosition { 1045, 100 }));
    EXPECT_FALSE(fake["stage"].always_on_top);
}

TEST(StageWindowCommands, HideFocusAndAnchorRespectTheStagesState)
{
    FakeShell fake({ "main", "island", "stage" });
    App app = fake.app();
    fake["stage"].visible = false;
    fake["stage"].minimized = true;
    stage_focus(app); // hidden: stays hidden
    EXPECT_TRUE(fake.journal.empty());

    fake["stage"].visible = true;
    stage_focus(app);
    EXPECT_EQ(fake.journal, (std::vector<std::string> { "stage.unminimize", "stage.focus" }));

    stage_set_anchored(app, true);
    EXPECT_TRUE(fake["stage"].always_on_top);
    stage_hide(app);
    EXPECT_FALSE(fake["stage"].visible);

    // With no windows at all, each command has to return without one to act on.
    FakeShell empty(std::vector<std::string> {});
    App nothing = empty.app();
    stage_hide(nothing);
    stage_focus(nothing);
    stage_set_anchored(nothing, false);
    desktop_show_main(nothing);
    reposition_island(nothing);
}

TEST(ShowMain, UnminimizesShowsAndFocusesInOrder)
{
    FakeShell fake({ "main", "island", "stage" });
    App app = fake.app();
    desktop_show_main(app);
    EXPECT_EQ(fake.journal, (std::vector<std::string> { "main.unminimize", "main.show", "main.focus" }));
}

TEST(RepositionIsland, CentresOnMainsMonitorElseThePrimaryElseStays)
{
    FakeShell fake({ "main", "island" });
    App app = fake.app();
    fake["island"].size = { 700, 220 };
    fake["island"].primary = monitor(0, 1920, 1080, 1.25);
    reposition_island(app);
    EXPECT_EQ(fake["island"].position, (PhysicalPosition { 610, 12 }));

    // The primary is still set from the step before, so this shows that main's own monitor takes
    // precedence.
    fake["main"].current = monitor(1920, 2560, 1440, 1.0);
    reposition_island(app);
    EXPECT_EQ(fake["island"].position, (PhysicalPosition { 1920 + 930, 10 }));

    FakeShell lonely({ "main", "island" });
    App app2 = lonely.app();
    reposition_island(app2);
    EXPECT_TRUE(lonely.journal.empty());

    FakeShell no_main({ "island" });
    // A primary is known here, yet without a main window the island is left where it is.
    no_main["island"].primary = monitor(0, 1920, 1080, 1.0);
    App app3 = no_main.app();
    reposition_island(app3);
    EXPECT_TRUE(no_main.journal.empty());
}

TEST(ToggleFullscreen, FlipsTheCallingWindowOrReportsTheShellsText)
{
    FakeShell fake({ "main" });
    App app = fake.app();
    Window* main = app.window("main");
    ASSERT_TRUE(desktop_toggle_fullscreen(*main).ok());
    EXPECT_TRUE(fake["main"].fullscreen);
    ASSERT_TRUE(desktop_toggle_fullscreen(*main).ok());
    EXPECT_FALSE(fake["main"].fullscreen);
    // The shell's refusal must come back as an error carrying its text.
    fake["main"].fail_fullscreen = true;
    auto failed = desktop_toggle_fullscreen(*main);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text, "no se pudo cambiar la pantalla completa");
}

} // namespace
