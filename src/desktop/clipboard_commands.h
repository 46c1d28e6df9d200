#pragma once

// Clipboard text commands, and pasting and copying for the user in whatever program has the focus.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "desktop/desktop_services.h"
#include "platform/clipboard.h"
#include "platform/keyboard.h"
#include "platform/result.h"

namespace velmora {

namespace virtual_key {
inline constexpr std::uint16_t c = 67;
inline constexpr std::uint16_t v = 86;
} // namespace virtual_key

inline constexpr int clipboard_open_tries = 6;
inline constexpr std::chrono::milliseconds clipboard_retry_pause { 5 };
inline constexpr std::chrono::milliseconds release_to_chord_pause { 45 };
inline constexpr std::chrono::milliseconds paste_settle_pause { 70 };
inline constexpr std::chrono::milliseconds paste_restore_pause { 140 };
inline constexpr std::chrono::milliseconds copy_settle_pause { 160 };

// One read or write, tried again while another party holds the clipboard. Loop thread only.
ClipboardResult<std::string> read_clipboard_text(Clipboard& clipboard, Sleeper const& sleep);
ClipboardResult<ClipboardDone> write_clipboard_text(
    Clipboard& clipboard, std::string const& text, Sleeper const& sleep);

// Command bodies; loop thread only.
Result<Json> desktop_read_clipboard(Clipboard& clipboard, Sleeper const& sleep);
Result<Json> desktop_write_clipboard(Clipboard& clipboard, std::string const& text, Sleeper const& sleep);

// Releases every modifier and the hotkeys' letters L and D, waits, then presses Ctrl+key: a
// modifier still held from the hotkey would otherwise turn Ctrl+C into Ctrl+Shift+C. Any thread;
// blocks for the pause.
void send_ctrl_key(Keyboard& keyboard, std::uint16_t key, Sleeper const& sleep);

// Paste and read-aloud. Each runs on a detached thread of its own and reaches the clipboard through
// the loop. One lock spans save, act and restore, so two overlapping runs (two quick presses, a
// paste during a read-aloud) take turns and the user's clipboard text is always put back.
class ClipboardAutomation : public std::enable_shared_from_this<ClipboardAutomation> {
public:
    struct Services {
        std::shared_ptr<Keyboard> keyboard; // none: no keys are sent (no keyboard automation here)
        std::shared_ptr<Clipboard> clipboard; // used only inside tasks posted to the loop
        LoopPoster post_to_loop;
        EventEmitter emit;
        Sleeper sleep;
        // How long a worker waits for the loop to run one clipboard step; past it the step counts as
        // failed, so a loop that has stopped never leaves a worker waiting for ever.
        std::chrono::milliseconds loop_wait { 2000 };
        // Runs a worker on a thread of its own; empty means a detached thread.
        TaskRunner spawn;
    };

    static std::shared_ptr<ClipboardAutomation> create(Services services);

    // The bodies of the two threads; callable directly on any thread but the loop's.
    void paste_text_worker(std::string const& text);
    void read_aloud_worker();

    // Start a detached thread running the worker. A thread that cannot be created ends the program,
    // as any other failure to spawn a thread would.
    void start_paste(std::string text);
    void start_read_aloud();

private:
    explicit ClipboardAutomation(Services services);

    void start(std::function<void()> worker);
    std::optional<std::string> read_through_loop();
    void write_through_loop(std::string const& text);

    Services m_services;
    std::mutex m_turn; // held from save to restore
};

// Replies null at once; a text that is blank once trimmed pastes nothing.
Result<Json> desktop_paste_text(ClipboardAutomation& automation, std::string const& text);

} // namespace velmora
