/*
 * Drives run_shell with a recording backend to pin the order in which the program comes up and
 * goes down. core_with builds the core and empties the shared steps list; the backend and the
 * setup hook then append to it, and the test compares the whole list. A run whose steps are
 * checked therefore needs a fresh core_with call before it. Further tests look at the events a
 * window delivers, at a backend that fails to start and at failures that end the process.
 */
#include "platform/shell_run.h"

#include "startup/app_context.h"
#include "support/fake_shell.h"

#include <gtest/gtest.h>

namespace velmora {
AssetTable fixture_asset_table();
}

namespace {

using namespace velmora;
using velmora::testing::FakeLoop;
using velmora::testing::FakeWindowBackend;

// The steps of one run as the backend and the setup hook see them, in order.
std::vector<std::string> steps;

// Calls are noted before anything else happens, so a start that fails still shows up in steps.
// Loops and windows are fakes, and run_loop returns at once, which lets run_shell come to its end.
class RecordingBackend final : public ShellBackend {
public:
    std::optional<std::string> start_failure;

    std::unique_ptr<LoopBackend> create_loop() override
    {
        steps.push_back("loop");
        return std::make_unique<FakeLoop>();
    }
    Result<void> start(AppContext const&) override
    {
        steps.push_back("start");
        if (start_failure)
            return make_error(*start_failure);
        return {};
    }
    std::unique_ptr<Window> create_window(WindowDefinition const& definition) override
    {
        steps.push_back("window " + definition.label);
        return std::make_unique<Window>(definition.label, std::make_unique<FakeWindowBackend>());
    }
    void run_loop() override { steps.push_back("run"); }
    void stop() override { steps.push_back("stop"); }
};

WindowDefinition window(std::string label, bool at_start = true)
{
    WindowDefinition definition;
    definition.label = std::move(label);
    definition.create_at_start = at_start;
    return definition;
}

// The context has to be put in place before its windows can be set. Clearing steps here keeps
// entries of an earlier test out of the comparison.
std::shared_ptr<AppCore> core_with(std::vector<WindowDefinition> windows, SetupHook hook)
{
    steps.clear();
    auto core = std::make_shared<AppCore>();
    core->context.emplace(create_app_context(fixture_asset_table()).value());
    core->context->windows = std::move(windows);
    core->setup_hook = hook;
    return core;
}

// Records the labels the app holds when the hook runs, as proof that the start windows already
// exist by then.
Result<void> record_setup(App& app)
{
    std::string seen = "setup sees";
    for (auto* window : app.windows())
        seen += " " + window->label();
    steps.push_back(seen);
    return {};
}

Result<void> failing_setup(App&) { return make_error("sin bandeja"); }

TEST(ShellRun, CreatesTheStartWindowsInOrderThenSetsUpThenRunsTheLoop)
{
    // "later" is not made at the start, so it must be absent both from the window steps and from
    // what the setup hook sees.
    auto core = core_with({ window("main"), window("later", false), window("island"), window("stage") }, record_setup);
    RecordingBackend backend;
    ASSERT_TRUE(run_shell(core, backend).ok());
    EXPECT_EQ(steps,
        (std::vector<std::string> { "loop", "start", "window main", "window island", "window stage",
            "setup sees main island stage", "run", "stop" }));
    EXPECT_TRUE(core->windows.empty()) << "the windows go before the backend stops";
}

// Where each window was made is its starting point, so its first move and resize are told even
// when the backend raised nothing for the start; a value that did not change tells nothing.
std::vector<velmora::testing::DeliveredEvent> heard_at_setup;

// The events carry only their kind, so the numbers must come from the native window. Of the four
// events two are told: the first move, as the position was changed, and the second resize, as the
// size was changed just before it. The others find nothing new.
Result<void> move_and_resize_the_stage(App& app)
{
    Window& stage = *app.window("stage");
    auto& native = static_cast<FakeWindowBackend&>(stage.native());
    native.position = { 420, 260 };
    app.dispatch_window_event(stage, WindowEvent(WindowEventKind::moved));
    app.dispatch_window_event(stage, WindowEvent(WindowEventKind::resized));
    native.size = { 560, 400 };
    app.dispatch_window_event(stage, WindowEvent(WindowEventKind::moved));
    app.dispatch_window_event(stage, WindowEvent(WindowEventKind::resized));
    // Copied out now, because the windows no longer exist when run_shell returns.
    heard_at_setup = native.delivered;
    return {};
}

TEST(ShellRun, AWindowsFirstMoveAndResizeAfterItWasMadeReachItsPage)
{
    auto core = core_with({ window("stage") }, move_and_resize_the_stage);
    RecordingBackend backend;
    ASSERT_TRUE(run_shell(core, backend).ok());
    EXPECT_EQ(heard_at_setup,
        (std::vector<velmora::testing::DeliveredEvent> {
            { "shell:window-moved", Json { { "x", 420 }, { "y", 260 } } },
            { "shell:window-resized", Json { { "width", 560 }, { "height", 400 } } },
        }));
}

TEST(ShellRun, ABackendThatCannotStartIsAnErrorWithNoWindow)
{
    auto core = core_with({ window("main") }, record_setup);
    RecordingBackend backend;
    backend.start_failure = "cannot open an X11 display (is DISPLAY set?)";
    auto run = run_shell(core, backend);
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().text, *backend.start_failure);
    // The loop is made before the start is tried; after the failure neither run nor stop follows.
    EXPECT_EQ(steps, (std::vector<std::string> { "loop", "start" }));
}

TEST(ShellRun, ATakenLabelOrAFailingSetupEndsTheProgramWithCode101)
{
    // This style starts the test program afresh for each child, so the child does not inherit a
    // process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The second "main" fails while the start windows are being made, yet it ends with the same
    // prefix and code as a failing hook.
    EXPECT_EXIT(
        {
            RecordingBackend backend;
            (void)run_shell(core_with({ window("main"), window("main") }, record_setup), backend);
        },
        ::testing::ExitedWithCode(101), "^Failed to setup app: a window with the label `main` already exists\n$");
    EXPECT_EXIT(
        {
            RecordingBackend backend;
            (void)run_shell(core_with({ window("main") }, failing_setup), backend);
        },
        ::testing::ExitedWithCode(101), "^Failed to setup app: sin bandeja\n$");
}

} // namespace
