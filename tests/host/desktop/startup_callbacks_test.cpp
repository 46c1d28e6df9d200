/*
 * Tests the callbacks for window events and for a second start of the program, against a fake
 * shell that keeps window states and the quit code in memory. A close request is intercepted: the
 * handler sets the event's flag to prevent the default close, and either hides the window or makes
 * the loop quit.
 */
#include "desktop/startup_callbacks.h"

#include "support/fake_shell.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;
using velmora::testing::FakeShell;

// Without a tray there is no "Salir", so closing the main window ends the program; the others hide.
TEST(WindowEvents, WithoutATrayClosingTheMainWindowEndsTheProgramAndTheOthersHide)
{
    FakeShell shell;
    App app = shell.app();
    for (auto label : { "island", "stage" }) {
        bool prevented = false;
        handle_window_event(app, *app.window(label), WindowEvent(WindowEventKind::close_requested, &prevented));
        EXPECT_TRUE(prevented) << label;
        EXPECT_FALSE(shell.window(label).visible) << label;
    }
    // quit_code is empty until the loop is told to quit, so this shows that hiding the other
    // windows did not end the program.
    EXPECT_FALSE(shell.loop->quit_code);

    bool prevented = false;
    handle_window_event(app, *app.window("main"), WindowEvent(WindowEventKind::focused, &prevented));
    EXPECT_FALSE(shell.loop->quit_code);
    handle_window_event(app, *app.window("main"), WindowEvent(WindowEventKind::close_requested, &prevented));
    EXPECT_TRUE(prevented);
    EXPECT_EQ(shell.loop->quit_code, 0);
}

TEST(SecondInstance, ALaterStartBringsTheMainWindowForward)
{
    FakeShell shell;
    // Hidden and minimized are separate states, and both must be undone for the window to be seen.
    shell.window("main").visible = false;
    shell.window("main").minimized = true;
    App app = shell.app();
    handle_second_instance(app, { "velmora" }, "/");
    EXPECT_TRUE(shell.window("main").visible);
    EXPECT_FALSE(shell.window("main").minimized);
    EXPECT_TRUE(shell.window("main").focused);
    EXPECT_FALSE(shell.window("island").focused);
}

} // namespace
