/*
 * Reads and writes the clipboard for commands, and runs the two longer jobs that borrow it:
 * pasting a text into the focused program and picking up its selection to be read aloud. Those
 * jobs run on a worker, which posts each clipboard access to the loop and waits a limited time for
 * it, sleeping between steps so that the other program can react. Each job saves the clipboard
 * text, uses the clipboard, sends a Ctrl chord and puts the saved text back. One mutex keeps two
 * jobs from mixing their steps.
 */
#include "desktop/clipboard_commands.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <system_error>
#include <thread>

#include "desktop/desktop_events.h"
#include "desktop/text_utils.h"

namespace velmora {

namespace {

// Shift, Alt and the logo keys (left, right, either), Ctrl the same, then L and D.
constexpr std::array<std::uint16_t, 13> released_keys { 160, 161, 16, 164, 165, 18, 91, 92, 162, 163, 17, 76, 68 };
constexpr std::uint16_t control_key = 17;

// Only an occupied clipboard is worth another try; success and other errors return at once. The
// last try returns its result without sleeping, so n tries pause at most n - 1 times.
template<typename T, typename Attempt>
ClipboardResult<T> with_retries(Attempt&& attempt, Sleeper const& sleep)
{
    for (int tries = 1;; ++tries) {
        ClipboardResult<T> result = attempt();
        auto const* error = std::get_if<ClipboardError>(&result);
        if (!error || error->kind != ClipboardError::Kind::occupied || tries == clipboard_open_tries)
            return result;
        sleep(clipboard_retry_pause);
    }
}

[[noreturn]] void thread_spawn_failed(std::system_error const& error)
{
    std::fprintf(stderr, "failed to spawn thread: %s\n", error.what());
    std::abort();
}

// The body is moved into the thread, which owns it until it ends. Failure to start the thread
// aborts the program, unlike a failure inside the body.
template<typename Body>
void start_detached(Body&& body)
{
    try {
        // Nothing thrown inside a worker may end the program: the worker's steps are best effort.
        std::thread([body = std::forward<Body>(body)]() mutable noexcept {
            try {
                body();
            } catch (...) { }
        }).detach();
    } catch (std::system_error const& error) {
        thread_spawn_failed(error);
    }
}

} // namespace

Sleeper system_sleeper()
{
    return [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
}

ClipboardResult<std::string> read_clipboard_text(Clipboard& clipboard, Sleeper const& sleep)
{
    return with_retries<std::string>([&] { return clipboard.read_text(); }, sleep);
}

ClipboardResult<ClipboardDone> write_clipboard_text(Clipboard& clipboard, std::string const& text, Sleeper const& sleep)
{
    return with_retries<ClipboardDone>([&] { return clipboard.write_text(text); }, sleep);
}

Result<Json> desktop_read_clipboard(Clipboard& clipboard, Sleeper const& sleep)
{
    auto result = read_clipboard_text(clipboard, sleep);
    if (auto const* error = std::get_if<ClipboardError>(&result))
        return make_error(error->text());
    return Json(std::move(std::get<std::string>(result)));
}

Result<Json> desktop_write_clipboard(Clipboard& clipboard, std::string const& text, Sleeper const& sleep)
{
    auto result = write_clipboard_text(clipboard, text, sleep);
    if (auto const* error = std::get_if<ClipboardError>(&result))
        return make_error(error->text());
    return Json(nullptr);
}

// Lets go of keys the user may still hold from the hotkey. Read-aloud is started with
// Ctrl+Shift+L, and a Shift still down would turn the Ctrl+C sent here into Ctrl+Shift+C. The
// release goes out as its own batch, with a pause before the chord.
void send_ctrl_key(Keyboard& keyboard, std::uint16_t key, Sleeper const& sleep)
{
    std::array<KeyEvent, released_keys.size()> release {};
    for (std::size_t i = 0; i < released_keys.size(); ++i)
        release[i] = { released_keys[i], KeyDirection::up };
    keyboard.send(release);
    sleep(release_to_chord_pause);
    // Control goes down first and up last, so the key is pressed and released while it is held.
    std::array<KeyEvent, 4> const chord { {
        { control_key, KeyDirection::down },
        { key, KeyDirection::down },
        { key, KeyDirection::up },
        { control_key, KeyDirection::up },
    } };
    keyboard.send(chord);
}

std::shared_ptr<ClipboardAutomation> ClipboardAutomation::create(Services services)
{
    return std::shared_ptr<ClipboardAutomation>(new ClipboardAutomation(std::move(services)));
}

ClipboardAutomation::ClipboardAutomation(Services services)
    : m_services(std::move(services))
{ }

// Must be called off the loop thread: there the wait would block the very loop that has to run the
// task. No text, a failed read and a timeout all come back as nullopt.
std::optional<std::string> ClipboardAutomation::read_through_loop()
{
    // Shared between this call and the posted task, because after a timeout the task may still run
    // and set a value nobody reads. A promise on this stack would be gone by then.
    auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
    auto answer = promise->get_future();
    m_services.post_to_loop([promise, clipboard = m_services.clipboard, sleep = m_services.sleep] {
        auto result = read_clipboard_text(*clipboard, sleep);
        if (auto* text = std::get_if<std::string>(&result))
            promise->set_value(std::move(*text));
        else
            promise->set_value(std::nullopt);
    });
    if (answer.wait_for(m_services.loop_wait) != std::future_status::ready)
        return std::nullopt;
    return answer.get();
}

// Waits for the write so that a following key chord finds the new text. After a timeout the worker
// goes on regardless, and the posted write may still happen later. The text is copied into the
// task for that reason.
void ClipboardAutomation::write_through_loop(std::string const& text)
{
    auto done = std::make_shared<std::promise<void>>();
    auto answer = done->get_future();
    m_services.post_to_loop([done, text, clipboard = m_services.clipboard, sleep = m_services.sleep] {
        // A failed write is dropped: the worker goes on with its next step.
        (void)write_clipboard_text(*clipboard, text, sleep);
        done->set_value();
    });
    (void)answer.wait_for(m_services.loop_wait);
}

void ClipboardAutomation::paste_text_worker(std::string const& text)
{
    // Held from the save to the restore. Without it a second job could save this job's text as if
    // it were the user's.
    std::lock_guard turn(m_turn);
    std::optional<std::string> const saved = read_through_loop();
    write_through_loop(text);
    m_services.sleep(paste_settle_pause);
    if (m_services.keyboard)
        send_ctrl_key(*m_services.keyboard, virtual_key::v, m_services.sleep);
    // The program receiving Ctrl+V reads the clipboard in its own time; restoring at once could
    // make it paste the old text.
    m_services.sleep(paste_restore_pause);
    // With nothing saved (no text was there), the pasted text stays.
    if (saved)
        write_through_loop(*saved);
}

// Copies the selection with Ctrl+C and emits it trimmed. With "a" saved and " hi " copied, the
// clipboard goes back to "a" and the event carries "hi".
void ClipboardAutomation::read_aloud_worker()
{
    std::optional<std::string> copied;
    std::optional<std::string> saved;
    {
        // The lock covers only the clipboard steps and is released before the event is emitted.
        std::lock_guard turn(m_turn);
        saved = read_through_loop();
        if (m_services.keyboard)
            send_ctrl_key(*m_services.keyboard, virtual_key::c, m_services.sleep);
        m_services.sleep(copy_settle_pause);
        copied = read_through_loop();
        // Comes before any check of the copy, so the saved text returns even when nothing is read
        // aloud.
        if (saved)
            write_through_loop(*saved);
    }
    if (!copied)
        return;
    std::string_view const trimmed = trim_white_space(*copied);
    // A copy equal to what was there cannot be told from a copy that did nothing.
    if (trimmed.empty() || (saved && *saved == *copied))
        return;
    m_services.emit(std::string(desktop_event::read_aloud), Json(std::string(trimmed)));
}

// An empty spawn, as the program's setup passes, means a detached thread per job; a given runner
// decides for itself where the worker runs.
void ClipboardAutomation::start(std::function<void()> worker)
{
    if (m_services.spawn)
        m_services.spawn(std::move(worker));
    else
        start_detached(std::move(worker));
}

void ClipboardAutomation::start_paste(std::string text)
{
    // The worker holds a shared pointer to this object, which keeps it and its mutex alive until
    // the job ends. shared_from_this needs a shared owner, which create provides.
    start([self = shared_from_this(), text = std::move(text)] { self->paste_text_worker(text); });
}

void ClipboardAutomation::start_read_aloud()
{
    start([self = shared_from_this()] { self->read_aloud_worker(); });
}

// Blank text starts no job, and the answer is null either way. It reports neither the end of the
// paste nor its success.
Result<Json> desktop_paste_text(ClipboardAutomation& automation, std::string const& text)
{
    if (!trim_white_space(text).empty())
        automation.start_paste(text);
    return Json(nullptr);
}

} // namespace velmora
