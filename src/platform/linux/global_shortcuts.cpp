// Global shortcuts on X11: passive key grabs on the root window of a connection of our own, served
// by one thread that alone touches that connection. Needs libx11 (with XKB).
#if !defined(__linux__)
#    error "This file is for Linux only."
#endif

#include "platform/global_shortcuts.h"

#include "platform/linux/os_error.h"
#include "platform/linux/x11_display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <future>
#include <map>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace velmora {

namespace {

// Xlib reports a refused grab through the process-wide error handler, asynchronously. While our
// thread grabs it installs this handler, which records errors of our own connection and hands
// every other connection's error to the handler it replaced.
std::mutex s_error_mutex;
// These three are set and reset by grab under s_error_mutex, which also keeps two shortcut objects
// from swapping handlers at once. Outside a grab the display is null.
Display* s_grab_display = nullptr;
bool s_grab_refused = false;
XErrorHandler s_previous_handler = nullptr;

int record_grab_error(Display* display, XErrorEvent* error)
{
    if (display == s_grab_display) {
        // BadAccess is the X server's answer when another client already holds the same key and
        // modifiers.
        if (error->error_code == BadAccess)
            s_grab_refused = true;
        return 0;
    }
    return s_previous_handler ? s_previous_handler(display, error) : 0;
}

KeySym keysym_for(ShortcutKey key)
{
    switch (key) {
    case ShortcutKey::space:
        return XK_space;
    case ShortcutKey::c:
        return XK_c;
    case ShortcutKey::d:
        return XK_d;
    case ShortcutKey::l:
        return XK_l;
    }
    return NoSymbol;
}

// Ctrl+Alt gives 4 | 8 = 12 in X's bits, the form in which grab stores a chord and handle compares
// it.
unsigned x_modifiers(std::uint8_t modifiers)
{
    unsigned mask = 0;
    if (modifiers & modifier_ctrl)
        mask |= ControlMask;
    if (modifiers & modifier_alt)
        mask |= Mod1Mask;
    if (modifiers & modifier_shift)
        mask |= ShiftMask;
    return mask;
}

// Owns one X connection and the thread that serves it. Callers never touch the connection after
// construction: they queue a task, write a byte to the pipe to end the thread's poll, and wait for
// the result. The handler is called on that thread.
class X11GlobalShortcuts final : public GlobalShortcuts {
public:
    X11GlobalShortcuts(XDisplayPtr display, int wake_read, int wake_write, Handler handler)
        : m_display(std::move(display))
        , m_root(DefaultRootWindow(m_display.get()))
        , m_wake_read(wake_read)
        , m_wake_write(wake_write)
        , m_handler(std::move(handler))
    {
        Bool supported = False;
        // Repeats then arrive as further presses without releases, which the thread drops.
        XkbSetDetectableAutoRepeat(m_display.get(), True, &supported);
        m_lock_variants = lock_variants();
        // Started last, when the members it uses are set and the constructor has finished its own
        // Xlib calls.
        m_thread = std::thread([this] { run(); });
    }

    ~X11GlobalShortcuts() override
    {
        // Set before the wake, so that the thread finds it when it leaves poll. The pipe ends are
        // closed only after the join, since the thread reads from one of them until then.
        m_stopping = true;
        wake();
        m_thread.join();
        close(m_wake_read);
        close(m_wake_write);
    }

    // Blocks until the thread has run the grab. It must not be called from inside the handler,
    // which would then wait for its own thread.
    Result<void> register_shortcut(Shortcut shortcut) override
    {
        std::packaged_task<Result<void>()> task([this, shortcut] { return grab(shortcut); });
        auto result = task.get_future();
        {
            std::lock_guard lock(m_queue_mutex);
            m_queue.push_back(std::move(task));
        }
        wake();
        return result.get();
    }

private:
    struct Binding {
        Shortcut shortcut;
        unsigned mask;
    };

    // Caps Lock and Num Lock must not change whether a chord is recognised, so every chord is
    // grabbed once for each state of the two.
    std::array<unsigned, 4> lock_variants() const
    {
        // Num Lock has no fixed modifier bit, so the map is searched for its keycode. Found in row
        // 4, it gives 1 << 4 = 16, and with LockMask 2 the variants are 0, 2, 16 and 18. Without a
        // Num Lock key it stays 0 and the last two repeat the first two, which is harmless as a
        // client may repeat its own grab.
        unsigned num_lock = 0;
        if (XModifierKeymap* map = XGetModifierMapping(m_display.get())) {
            KeyCode num_lock_code = XKeysymToKeycode(m_display.get(), XK_Num_Lock);
            for (int modifier = 0; modifier < 8 && num_lock_code; ++modifier) {
                for (int i = 0; i < map->max_keypermod; ++i) {
                    if (map->modifiermap[modifier * map->max_keypermod + i] == num_lock_code)
                        num_lock = 1u << modifier;
                }
            }
            XFreeModifiermap(map);
        }
        return { 0u, static_cast<unsigned>(LockMask), num_lock, LockMask | num_lock };
    }

    // Runs on the serving thread only, as a queued task.
    Result<void> grab(Shortcut shortcut)
    {
        KeyCode code = XKeysymToKeycode(m_display.get(), keysym_for(shortcut.key));
        if (code == 0)
            return make_error("el teclado no tiene la tecla de este atajo");
        unsigned const mask = x_modifiers(shortcut.modifiers);

        bool refused = false;
        {
            std::lock_guard lock(s_error_mutex);
            // Flushes out errors of earlier requests first, so that they are not taken for a
            // refusal of this grab.
            XSync(m_display.get(), False);
            s_grab_display = m_display.get();
            s_grab_refused = false;
            s_previous_handler = XSetErrorHandler(record_grab_error);
            for (unsigned variant : m_lock_variants)
                XGrabKey(m_display.get(), code, mask | variant, m_root, False, GrabModeAsync, GrabModeAsync);
            // Waits until the server has answered all the grabs; without it a BadAccess could
            // arrive after the old handler is back.
            XSync(m_display.get(), False);
            refused = s_grab_refused;
            XSetErrorHandler(s_previous_handler);
            s_grab_display = nullptr;
        }
        if (refused) {
            // Release whatever variants we did get, so the chord is wholly the other program's.
            for (unsigned variant : m_lock_variants)
                XUngrabKey(m_display.get(), code, mask | variant, m_root);
            XSync(m_display.get(), False);
            return make_error("otro programa ya usa esta combinación de teclas");
        }
        m_bindings.emplace(code, Binding { shortcut, mask });
        return {};
    }

    void wake()
    {
        char byte = 1;
        // The pipe does not block. If it is full the write fails and the loop ends, which loses
        // nothing, as the bytes already there will wake the thread.
        while (write(m_wake_write, &byte, 1) < 0 && errno == EINTR) { }
    }

    // Empties the pipe, since a byte left in it would make every later poll return at once.
    void drain_wake()
    {
        char buffer[64];
        while (read(m_wake_read, buffer, sizeof buffer) > 0) { }
    }

    void handle(XEvent const& event)
    {
        if (event.type != KeyPress && event.type != KeyRelease)
            return;
        unsigned const code = event.xkey.keycode;
        if (event.type == KeyRelease) {
            // A release is matched by keycode alone, so it is still reported when the user lets go
            // of Ctrl or Alt before the key.
            auto held = m_held.find(code);
            if (held == m_held.end())
                return;
            Shortcut shortcut = held->second;
            m_held.erase(held);
            m_handler(shortcut, ShortcutState::released);
            return;
        }
        if (m_held.contains(code))
            return; // auto-repeat of a chord already down
        // Drops the lock and mouse button bits: Ctrl+Alt with Num Lock on arrives as 4 + 8 + 16 =
        // 28 and becomes 12, which equals the stored mask.
        unsigned const state = event.xkey.state & (ControlMask | Mod1Mask | ShiftMask);
        // One keycode can carry several chords with different modifiers. If two have the same
        // mask, the one registered first wins.
        auto [first, last] = m_bindings.equal_range(code);
        for (auto it = first; it != last; ++it) {
            if (it->second.mask == state) {
                m_held.emplace(code, it->second.shortcut);
                m_handler(it->second.shortcut, ShortcutState::pressed);
                return;
            }
        }
    }

    // Each round handles pending X events, then queued tasks, and sleeps only when both are done.
    // A wake sent after the queue was taken leaves its byte in the pipe, so the poll returns at
    // once and no task is missed.
    void run()
    {
        std::array<pollfd, 2> fds { { { ConnectionNumber(m_display.get()), POLLIN, 0 }, { m_wake_read, POLLIN, 0 } } };
        while (!m_stopping) {
            while (XPending(m_display.get())) {
                XEvent event;
                XNextEvent(m_display.get(), &event);
                handle(event);
            }
            std::deque<std::packaged_task<Result<void>()>> tasks;
            {
                std::lock_guard lock(m_queue_mutex);
                tasks.swap(m_queue);
            }
            for (auto& task : tasks)
                task();
            // The XSync calls in a grab can move key events from the socket into Xlib's own queue,
            // where poll cannot see them, so the events are checked again before sleeping.
            if (!tasks.empty())
                continue;
            XFlush(m_display.get());
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                break;
            if (fds[1].revents & POLLIN)
                drain_wake();
        }
    }

    XDisplayPtr m_display;
    ::Window m_root;
    int m_wake_read;
    int m_wake_write;
    Handler m_handler;
    std::array<unsigned, 4> m_lock_variants {};
    std::multimap<unsigned, Binding> m_bindings; // keycode -> chord, in registration order
    // An entry lives from press to release, which gives the handler one pressed and one released
    // per chord however long the key repeats.
    std::map<unsigned, Shortcut> m_held; // keycode -> chord pressed and not yet released
    std::mutex m_queue_mutex;
    std::deque<std::packaged_task<Result<void>()>> m_queue;
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};

} // namespace

Result<std::unique_ptr<GlobalShortcuts>> GlobalShortcuts::create(Handler handler)
{
    XDisplayPtr display = open_x_display();
    if (!display)
        return make_error("no se pudo abrir la pantalla X11 para los atajos globales");
    int pipe_fds[2];
    // Both ends must be non-blocking: drain_wake reads until nothing is left, and wake must not
    // stall its caller.
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return os_error(errno);
    return std::unique_ptr<GlobalShortcuts>(
        std::make_unique<X11GlobalShortcuts>(std::move(display), pipe_fds[0], pipe_fds[1], std::move(handler)));
}

} // namespace velmora
