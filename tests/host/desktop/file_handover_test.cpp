/*
 * Checks what happens when the program is started a second time: the main window is brought
 * forward, and a file named in the new arguments is sent on as an event. Recorder stands in for
 * both the window and the event sink, so one list shows the order across the two. SecondStart
 * builds the folder that the later start is said to come from, and the tests compare the recorded
 * steps with the event expected for a path, a name and an action.
 */
#include "desktop/file_handover.h"

#include "desktop/pending_file.h"

#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace velmora {
namespace {

using testing::TempFolder;

// Records every window operation and event in the order they happen.
class Recorder final : public FrontableWindow, public EventSink {
public:
    Result<void> unminimize() override { return step("unminimize"); }
    Result<void> show() override { return step("show"); }
    Result<void> set_focus() override { return step("focus"); }
    Result<void> emit(std::string const& event, OrderedJson const& payload) override
    {
        return step(event + " " + write_json(payload));
    }

    std::vector<std::string> steps;
    bool fail { false };

private:
    // The step is recorded before the result is chosen, so a failing call still shows up in steps.
    Result<void> step(std::string text)
    {
        steps.push_back(std::move(text));
        return fail ? Result<void>(make_error("falló")) : Result<void>();
    }
};

class SecondStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The space in the folder's name checks that a path with one comes through whole.
        m_start_folder = m_folder.path() / "other start";
        m_folder.write("other start/relative.txt", "x");
        m_folder.write("other start/b.txt", "x");
        std::filesystem::create_directories(m_start_folder / "folder");
    }

    // What the pages receive for a later start with these arguments (after its program path).
    std::optional<std::string> intent_sent(std::vector<std::string> arguments, std::string const& working_directory)
    {
        arguments.insert(arguments.begin(), "/usr/bin/velmora");
        Recorder recorder;
        // The same recorder is passed twice, so a start with a file leaves four steps: unminimize,
        // show, focus and the event. Fewer than four means that no event was sent, which becomes
        // nullopt.
        handle_second_instance(&recorder, recorder, arguments, working_directory);
        if (recorder.steps.size() < 4)
            return std::nullopt;
        return recorder.steps.back();
    }

    // The payload comes from file_intent_json itself, so these tests check the path, name and
    // action but not the layout of the JSON.
    static std::string event(std::string const& path, std::string const& name, std::string const& action)
    {
        return std::string("desktop:file-intent ") + write_json(file_intent_json({ path, name, action }));
    }

    TempFolder m_folder;
    std::filesystem::path m_start_folder;
};

TEST_F(SecondStart, RelativePathIsTakenAgainstTheSecondStartsFolderAndSentAbsolute)
{
    // This process's own folder holds no such file: only the handed-over folder can find it.
    ASSERT_FALSE(std::filesystem::exists("relative.txt"));
    EXPECT_EQ(intent_sent({ "--file", "relative.txt", "--action", "explain" }, m_start_folder.string()),
        event((m_start_folder / "relative.txt").string(), "relative.txt", "explain"));

    // A relative file needs an absolute folder to start from. With an empty or a relative folder
    // no event goes out, although the same argument worked above.
    EXPECT_EQ(intent_sent({ "--file", "relative.txt" }, ""), std::nullopt) << "no folder handed over";
    EXPECT_EQ(intent_sent({ "--file", "relative.txt" }, "other start"), std::nullopt) << "a relative folder";
}

TEST_F(SecondStart, ArgumentRules)
{
    auto b = (m_start_folder / "b.txt").string();
    auto relative = (m_start_folder / "relative.txt").string();
    struct Case {
        char const* label;
        std::vector<std::string> arguments;
        std::optional<std::pair<std::string, std::string>> path_and_action;
    };
    // Without a usable --action the action is "ask". In the row "flag taken as value" the word
    // --action becomes the file's name, is looked up in the start folder and not found, and the
    // path after it counts for nothing.
    Case const cases[] = {
        { "later --file wins", { "--file", relative, "--file", b }, { { b, "ask" } } },
        { "order of pairs free", { "--action", "summarize", "--file", b }, { { b, "summarize" } } },
        { "trailing --action ignored", { "--file", b, "--action" }, { { b, "ask" } } },
        { "any action word passes", { "--file", b, "--action", "bailar" }, { { b, "bailar" } } },
        { "trailing --file", { "--file" }, std::nullopt },
        { "a folder", { "--file", "folder", "--action", "attach" }, std::nullopt },
        { "a missing file", { "--file", "missing.txt" }, std::nullopt },
        { "empty", { "--file", "" }, std::nullopt },
        { "spaces only", { "--file", "  \t" }, std::nullopt },
        { "no-break spaces only", { "--file", "\u00a0\u3000" }, std::nullopt },
        { "other letter case", { "--FILE", b }, std::nullopt },
        { "joined form", { "--file=" + b }, std::nullopt },
        { "flag taken as value", { "--file", "--action", b }, std::nullopt },
        { "nothing", {}, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        std::optional<std::string> expected;
        if (c.path_and_action) {
            // The name sent is the last part of the path, so "b.txt" goes with the full path of
            // b.txt.
            auto const& [path, action] = *c.path_and_action;
            expected = event(path, std::filesystem::path(path).filename().string(), action);
        }
        EXPECT_EQ(intent_sent(c.arguments, m_start_folder.string()), expected);
    }
}

TEST_F(SecondStart, ShowsMainThenSendsTheFile)
{
    Recorder recorder;
    handle_second_instance(
        &recorder, recorder, { "velmora", "--file", "relative.txt", "--action", "explain" }, m_start_folder.string());
    EXPECT_EQ(recorder.steps,
        (std::vector<std::string> { "unminimize", "show", "focus",
            event((m_start_folder / "relative.txt").string(), "relative.txt", "explain") }));
}

TEST_F(SecondStart, WithoutAFileOnlyShowsMain)
{
    // A folder or a blank name is treated like no file at all: no event, and the window still
    // comes forward.
    for (auto const& arguments : std::vector<std::vector<std::string>> {
             { "velmora" }, { "velmora", "--file", "folder" }, { "velmora", "--file", " " } }) {
        Recorder recorder;
        handle_second_instance(&recorder, recorder, arguments, m_start_folder.string());
        EXPECT_EQ(recorder.steps, (std::vector<std::string> { "unminimize", "show", "focus" }));
    }
}

TEST_F(SecondStart, FailuresAndAMissingMainWindowAreDropped)
{
    Recorder events;
    events.fail = true;
    // With no window the three window steps are skipped, yet the event is still tried once, and
    // its failure does not reach the caller.
    handle_second_instance(nullptr, events, { "velmora", "--file", "b.txt" }, m_start_folder.string());
    ASSERT_EQ(events.steps.size(), 1u);
    EXPECT_TRUE(events.steps[0].starts_with("desktop:file-intent "));

    // All three window steps must be tried even though the first already fails.
    Recorder window;
    window.fail = true;
    handle_second_instance(&window, window, { "velmora" }, m_start_folder.string());
    EXPECT_EQ(window.steps, (std::vector<std::string> { "unminimize", "show", "focus" }));
}

} // namespace
} // namespace velmora
