// The Windows shell's pieces as the portable run uses them: a window made through the backend tells
// the shell's listeners of its events on the loop, and the loop runs until it is told to quit.

#include <windows.h>

#include <ole2.h>

#include <gtest/gtest.h>
#include <vector>

#include "platform/shell_run.h"
#include "startup/config/window_definition.h"

namespace {

using namespace velmora;

std::vector<std::pair<std::string, WindowEventKind>> g_events;
bool g_on_loop = true;

void record(App& app, Window& window, WindowEvent const& event)
{
    g_on_loop = g_on_loop && app.core().loop->on_loop_thread();
    g_events.emplace_back(window.label(), event.kind());
}

TEST(WindowsShell, AWindowsEventsReachTheListenersOnTheLoopUntilItQuits)
{
    OleInitialize(nullptr);
    auto core = std::make_shared<AppCore>();
    core->window_event_listeners.push_back(record);
    auto backend = create_shell_backend(core);
    core->loop = backend->create_loop();
    for (auto const& definition : window_definitions())
        core->windows.push_back(backend->create_window(definition));
    ASSERT_EQ(core->windows.size(), 3u);
    EXPECT_EQ(core->windows[1]->label(), "island");
    EXPECT_EQ(core->windows[1]->title(), "Velmora Island");

    g_events.clear();
    Window* stage = core->windows[2].get();
    std::thread([&] {
        core->loop->post([&] {
            stage->native().request_close();
            core->loop->quit(0);
        });
    }).join();
    backend->run_loop();

    EXPECT_TRUE(g_on_loop);
    auto closed = std::find(g_events.begin(), g_events.end(),
        std::pair<std::string, WindowEventKind> { "stage", WindowEventKind::close_requested });
    EXPECT_NE(closed, g_events.end());
    EXPECT_EQ(g_events.back(), (std::pair<std::string, WindowEventKind> { "stage", WindowEventKind::destroyed }))
        << "no listener kept the stage";
    core->windows.clear();
    OleUninitialize();
}

} // namespace
