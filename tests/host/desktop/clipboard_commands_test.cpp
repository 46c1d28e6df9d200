/*
 * Checks the paste and read-aloud workers and the clipboard read and write commands over a fake
 * keyboard and clipboard. Fakes that share a timeline log key batches, sleeps and clipboard
 * accesses into one list, so a test can assert their order across devices. The Automation fixture
 * wires them into ClipboardAutomation and runs posted steps and spawned workers inline, so a run
 * is over when the call returns. Worker tests then compare the timeline, the emitted events and
 * the final clipboard text, while the command tests queue failures on the clipboard and compare
 * the result and the pauses.
 */
#include "desktop/clipboard_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

#include "support/fake_clipboard.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using velmora::fakes::FakeClipboard;
using velmora::fakes::RecordingKeyboard;
using velmora::fakes::Timeline;

// A minus is a key release and a plus a press. Timeline entries are compared as whole strings, so
// the order of keys matters here.
constexpr char const* release_batch = "keys -160 -161 -16 -164 -165 -18 -91 -92 -162 -163 -17 -76 -68";

struct Emitted {
    std::string name;
    Json payload;
};

// The workers with a fake keyboard and clipboard; the "loop" runs each posted step at once on the
// worker's own thread.
struct Automation {
    explicit Automation(int real_fraction = 0)
    {
        clipboard = std::make_shared<FakeClipboard>(&timeline);
        keyboard = std::make_shared<RecordingKeyboard>(timeline, *clipboard);
        ClipboardAutomation::Services services;
        services.keyboard = keyboard;
        services.clipboard = clipboard;
        services.post_to_loop = [](std::function<void()> task) { task(); };
        services.emit = [this](std::string const& name, Json const& payload) {
            // The overlap test runs workers on several threads, so the push needs a lock. Tests
            // read the vector without it, once the workers have returned.
            std::lock_guard lock(emitted_mutex);
            emitted.push_back({ name, payload });
        };
        services.sleep = velmora::fakes::recording_sleeper(timeline, real_fraction);
        services.spawn = [this](std::function<void()> worker) {
            ++spawned;
            worker();
        };
        automation = ClipboardAutomation::create(std::move(services));
    }

    // Declared first so that it is destroyed last: the clipboard and the keyboard keep hold of it.
    Timeline timeline;
    std::shared_ptr<FakeClipboard> clipboard;
    std::shared_ptr<RecordingKeyboard> keyboard;
    std::mutex emitted_mutex;
    std::vector<Emitted> emitted;
    int spawned { 0 };
    std::shared_ptr<ClipboardAutomation> automation;
};

TEST(SendCtrlKey, ReleasesModifiersAndHotkeyLettersThenWaitsThenSendsTheChord)
{
    Timeline timeline;
    FakeClipboard clipboard;
    RecordingKeyboard keyboard(timeline, clipboard);
    send_ctrl_key(keyboard, virtual_key::v, velmora::fakes::recording_sleeper(timeline));
    EXPECT_THAT(timeline.entries(), ElementsAre(release_batch, "sleep 45", "keys +17 +86 -86 -17"));
}

TEST(PasteWorker, PastesTheUntrimmedTextThenPutsTheUsersTextBack)
{
    Automation fixture;
    fixture.clipboard->set_text("adiós");
    fixture.automation->paste_text_worker("  hola \n");
    // The first read saves the user's text and the last write restores it. The restore waits 140
    // after the chord, because the program receiving the chord reads the clipboard in its own time
    // and would otherwise paste the old text. The written text keeps its spaces and line end: the
    // entry holds one separating space and then the two of the text.
    EXPECT_THAT(fixture.timeline.entries(),
        ElementsAre("clipboard read", "clipboard write   hola \n", "sleep 70", release_batch, "sleep 45",
            "keys +17 +86 -86 -17", "sleep 140", "clipboard write adiós"));
    EXPECT_EQ(fixture.clipboard->text(), "adiós");
}

TEST(PasteWorker, LeavesThePastedTextWhenTheClipboardHeldNoText)
{
    Automation fixture;
    // The save finds no text here, and without a saved text the worker skips the restore rather
    // than emptying the clipboard.
    fixture.automation->paste_text_worker("hola");
    EXPECT_EQ(fixture.clipboard->text(), "hola");
}

TEST(PasteWorker, GoesOnWhenTheSaveFailsAndThenDoesNotRestore)
{
    Automation fixture;
    fixture.clipboard->set_text("adiós");
    // Six failures use up all tries of one read, as the retry table further down shows, so the
    // save fails and the write after it succeeds. With five, the sixth try would save the text and
    // it would be put back.
    fixture.clipboard->fail_next(std::vector<ClipboardError>(6, { ClipboardError::Kind::occupied, {} }));
    fixture.automation->paste_text_worker("hola");
    EXPECT_EQ(fixture.clipboard->text(), "hola");
}

TEST(DesktopPasteText, BlankTextStartsNothingAndEveryReplyIsNull)
{
    Automation fixture;
    fixture.clipboard->set_text("adiós");
    // The last entry holds a no-break space and an ideographic space: blank means Unicode white
    // space, not just the ASCII kind.
    for (char const* blank : { "", "   ", "\t\n", "\u00a0\u3000" }) {
        auto reply = desktop_paste_text(*fixture.automation, blank);
        ASSERT_TRUE(reply.ok());
        EXPECT_TRUE(reply.value().is_null());
    }
    EXPECT_EQ(fixture.spawned, 0);
    EXPECT_TRUE(fixture.timeline.entries().empty());

    auto reply = desktop_paste_text(*fixture.automation, " hola ");
    ASSERT_TRUE(reply.ok());
    EXPECT_TRUE(reply.value().is_null());
    EXPECT_EQ(fixture.spawned, 1);
}

struct ReadAloudCase {
    char const* name;
    std::optional<std::string> clipboard_before;
    std::optional<std::string> selection; // none: the copy changes nothing
    std::optional<std::string> spoken; // none: no event
    std::optional<std::string> clipboard_after;
};

TEST(ReadAloudWorker, SpeaksOnlyANewNonBlankSelectionAndRestoresTheClipboard)
{
    // The worker compares the text before and after the copy, untrimmed, and trims only what it
    // speaks: " hola" differs from "hola", so it is spoken, as "hola". With nothing selected the
    // copy changes nothing, which looks the same as a selection equal to the clipboard, so both
    // stay silent.
    ReadAloudCase const cases[] = {
        { "selection differs", "adiós", "hola", "hola", "adiós" },
        { "payload is trimmed", "adiós", "  hola \n", "hola", "adiós" },
        { "selection equals the clipboard", "adiós", "adiós", std::nullopt, "adiós" },
        { "nothing selected", "adiós", std::nullopt, std::nullopt, "adiós" },
        { "blank selection", "adiós", " \n ", std::nullopt, "adiós" },
        { "empty clipboard keeps the copy", std::nullopt, "hola", "hola", "hola" },
        { "differs only in white space", "hola", " hola", "hola", "hola" },
    };
    for (ReadAloudCase const& c : cases) {
        SCOPED_TRACE(c.name);
        Automation fixture;
        fixture.clipboard->set_text(c.clipboard_before);
        fixture.keyboard->set_selection(c.selection);
        fixture.automation->read_aloud_worker();
        if (c.spoken) {
            ASSERT_EQ(fixture.emitted.size(), 1u);
            EXPECT_EQ(fixture.emitted[0].name, "desktop:read-aloud");
            EXPECT_EQ(fixture.emitted[0].payload, Json(*c.spoken));
        } else {
            EXPECT_TRUE(fixture.emitted.empty());
        }
        // Checked for silent runs too: the blank selection did reach the clipboard and must still
        // be undone.
        EXPECT_EQ(fixture.clipboard->text(), c.clipboard_after);
    }
}

TEST(ReadAloudWorker, CopiesWithCtrlCAndWaitsBeforeReadingTheCopy)
{
    Automation fixture;
    fixture.clipboard->set_text("adiós");
    fixture.keyboard->set_selection("hola");
    fixture.automation->read_aloud_worker();
    // The second read has to come after the 160 wait, because the copying program fills the
    // clipboard some time after the chord; read too early, it would still give the saved text and
    // nothing would be spoken.
    EXPECT_THAT(fixture.timeline.entries(),
        ElementsAre("clipboard read", release_batch, "sleep 45", "keys +17 +67 -67 -17", "sleep 160", "clipboard read",
            "clipboard write adiós"));
}

TEST(ClipboardAutomation, OverlappingPastesAndReadAloudLeaveTheUsersTextOnTheClipboard)
{
    // Real (shortened) waits, so without the shared lock the saves and restores would interleave
    // and the last restore would put back another run's text.
    Automation fixture(10);
    fixture.clipboard->set_text("original");
    fixture.keyboard->set_selection("seleccion");
    std::vector<std::thread> runs;
    for (int i = 0; i < 3; ++i) {
        runs.emplace_back([&, i] { fixture.automation->paste_text_worker("pegado " + std::to_string(i)); });
        runs.emplace_back([&] { fixture.automation->read_aloud_worker(); });
    }
    for (auto& run : runs)
        run.join();
    EXPECT_EQ(fixture.clipboard->text(), "original");
    for (Emitted const& event : fixture.emitted)
        EXPECT_EQ(event.payload, Json("seleccion"));
}

TEST(ClipboardAutomation, AStoppedLoopCountsAsAFailedStepInsteadOfHangingTheWorker)
{
    Automation fixture;
    auto services = ClipboardAutomation::Services {};
    Timeline timeline;
    auto clipboard = std::make_shared<FakeClipboard>(&timeline);
    clipboard->set_text("adiós");
    services.keyboard = std::make_shared<RecordingKeyboard>(timeline, *clipboard);
    services.clipboard = clipboard;
    services.post_to_loop = [](std::function<void()>) {}; // never runs anything
    services.emit = [](std::string const&, Json const&) { FAIL() << "nothing was copied"; };
    services.sleep = velmora::fakes::recording_sleeper(timeline);
    // Bounds the wait for a step that never runs, so the worker gives up after 1 ms and goes on as
    // if the step had failed.
    services.loop_wait = std::chrono::milliseconds(1);
    ClipboardAutomation::create(std::move(services))->read_aloud_worker();
    EXPECT_EQ(clipboard->text(), "adiós");
}

struct RetryCase {
    char const* name;
    std::vector<ClipboardError> failures;
    std::optional<std::string> error_text; // none: the read succeeds
    // Pauses fall between tries: two failures and a success give 2, six failures give 5, as no
    // pause follows the last try.
    int pauses;
};

TEST(DesktopReadClipboard, RetriesWhileOccupiedAndPassesOtherErrorsOnAtOnce)
{
    ClipboardError const occupied { ClipboardError::Kind::occupied, {} };
    RetryCase const cases[] = {
        { "free at once", {}, std::nullopt, 0 },
        { "free on the third try", { occupied, occupied }, std::nullopt, 2 },
        { "occupied six times", std::vector<ClipboardError>(6, occupied),
            "The native clipboard is not accessible due to being held by another party.", 5 },
        { "unsupported is not retried", { { ClipboardError::Kind::not_supported, {} } },
            "The selected clipboard is not supported with the current system configuration.", 0 },
        { "conversion failure", { { ClipboardError::Kind::conversion_failure, {} } },
            "The image or the text that was about the be transferred to/from the clipboard could not be converted to "
            "the appropriate format.",
            0 },
    };
    for (RetryCase const& c : cases) {
        SCOPED_TRACE(c.name);
        Timeline timeline;
        FakeClipboard clipboard;
        clipboard.set_text("€ 5");
        clipboard.fail_next(c.failures);
        auto result = desktop_read_clipboard(clipboard, velmora::fakes::recording_sleeper(timeline));
        if (c.error_text) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().text, *c.error_text);
        } else {
            ASSERT_TRUE(result.ok());
            EXPECT_EQ(result.value(), Json("€ 5"));
        }
        EXPECT_EQ(timeline.entries().size(), std::size_t(c.pauses));
        for (auto const& entry : timeline.entries())
            EXPECT_EQ(entry, "sleep 5");
    }
}

TEST(DesktopClipboardCommands, EmptyClipboardAndFailedWriteGiveTheirTexts)
{
    Timeline timeline;
    FakeClipboard clipboard;
    auto sleep = velmora::fakes::recording_sleeper(timeline);
    auto empty = desktop_read_clipboard(clipboard, sleep);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().text,
        "The clipboard contents were not available in the requested format or the clipboard is empty.");

    auto written = desktop_write_clipboard(clipboard, "", sleep);
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(written.value().is_null());
    // An empty string is a real write: the clipboard now holds an empty text, where before it held
    // none.
    EXPECT_EQ(clipboard.text(), "");

    // This kind carries its own detail, which is appended to a fixed lead. One queued failure is
    // enough to fail the write, so this kind is not retried.
    clipboard.fail_next({ { ClipboardError::Kind::unknown, "Could not place the specified text to the clipboard" } });
    auto failed = desktop_write_clipboard(clipboard, "hola", sleep);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text,
        "Unknown error while interacting with the clipboard: Could not place the specified text to the clipboard");
}

} // namespace
} // namespace velmora
