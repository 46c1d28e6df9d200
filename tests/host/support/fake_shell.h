/*
 * FakeShell ties a set of fake windows and a fake loop to one AppCore, so code under test goes
 * through the ordinary App while the test sets and reads the fakes' fields directly. Setters
 * change a field and mostly add a line to the shared journal; getters return the fields as they
 * stand. Posted work runs only when the test calls run_posted(), and the shell has to be created
 * on the thread that is to count as the loop's.
 */
#pragma once

// A shell without a toolkit: windows that answer their queries from fields the test sets, keep
// every change in those fields and, when given a journal, note each change in order there; a loop
// that queues work posted from other threads until the test runs it. On the test's own thread,
// events reach the windows at once.

#include "platform/app.h"

#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace velmora::testing {

struct DeliveredEvent {
    std::string name;
    Json payload;
    bool operator==(DeliveredEvent const&) const = default;
};

// Lets a failed GoogleTest comparison show the event's name and payload instead of raw bytes.
inline void PrintTo(DeliveredEvent const& event, std::ostream* out) { *out << event.name << " " << event.payload; }

// The fields are public so a test can put a window into a state without leaving a trace in the
// journal. They are not derived from each other: minimizing leaves visible true, and moving a
// window does not change its current monitor.
class FakeWindowBackend final : public WindowBackend {
public:
    std::string label;
    std::vector<std::string>* journal { nullptr }; // shared across windows, so order is visible

    bool visible { true };
    bool focused { false };
    bool minimized { false };
    bool maximized { false };
    bool fullscreen { false };
    bool always_on_top { false };
    bool decorated { true };
    bool ignore_cursor { false };
    bool close_requested { false };
    // While set, set_fullscreen returns an error and changes neither the field nor the journal.
    bool fail_fullscreen { false };
    PhysicalPosition position;
    PhysicalSize size { 560, 220 };
    double scale { 1.0 };
    std::optional<MonitorInfo> current;
    std::optional<MonitorInfo> primary;
    std::vector<MonitorInfo> monitors;
    PhysicalPosition cursor;
    std::vector<DeliveredEvent> delivered;

    // Puts the window's label in front, as in "main.show" or "island.position(10,20)", so lines of
    // several windows can be told apart. Without a journal it does nothing.
    void note(std::string what)
    {
        if (journal)
            journal->push_back(label + "." + what);
    }

    std::string title() const override { return label; }
    // The comma runs the assignment first and the note second, here and in the one-line setters
    // below.
    void show() override { visible = true, note("show"); }
    void hide() override { visible = false, note("hide"); }
    void focus() override { focused = true, note("focus"); }
    void unminimize() override { minimized = false, note("unminimize"); }
    void minimize() override { minimized = true, note("minimize"); }
    void toggle_maximize() override { maximized = !maximized, note("toggle_maximize"); }
    // Only records the request; the window stays in the core.
    void request_close() override { close_requested = true, note("request_close"); }
    bool is_visible() const override { return visible; }
    bool is_focused() const override { return focused; }
    bool is_minimized() const override { return minimized; }
    bool is_maximized() const override { return maximized; }
    bool is_fullscreen() const override { return fullscreen; }
    bool is_always_on_top() const override { return always_on_top; }
    bool is_decorated() const override { return decorated; }
    // The one setter here that a test can make fail.
    Result<void> set_fullscreen(bool on) override
    {
        if (fail_fullscreen)
            return make_error("no se pudo cambiar la pantalla completa");
        fullscreen = on;
        note(on ? "fullscreen(on)" : "fullscreen(off)");
        return {};
    }
    void set_always_on_top(bool on) override { always_on_top = on, note(on ? "on_top(on)" : "on_top(off)"); }
    // Changes the field without a journal line, so a test has to check decorated itself.
    void set_decorations(bool on) override { decorated = on; }
    Result<void> set_ignore_cursor_events(bool ignore) override
    {
        ignore_cursor = ignore;
        note(ignore ? "ignore_cursor(on)" : "ignore_cursor(off)");
        return {};
    }
    Result<void> start_dragging() override { return {}; }
    void set_position(PhysicalPosition p) override
    {
        position = p;
        note("position(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")");
    }
    void set_size(PhysicalSize s) override
    {
        size = s;
        note("size(" + std::to_string(s.width) + "x" + std::to_string(s.height) + ")");
    }
    double scale_factor() const override { return scale; }
    // Inner and outer values are the same, as if the window had no frame: a position set once is
    // reported by both.
    PhysicalPosition inner_position() const override { return position; }
    PhysicalPosition outer_position() const override { return position; }
    PhysicalSize inner_size() const override { return size; }
    PhysicalSize outer_size() const override { return size; }
    std::optional<ThemeKind> theme() const override { return std::nullopt; }
    // The two monitor fields are set apart from the monitors list; filling that list alone leaves
    // both empty.
    std::optional<MonitorInfo> current_monitor() const override { return current; }
    std::optional<MonitorInfo> primary_monitor() const override { return primary; }
    std::vector<MonitorInfo> available_monitors() const override { return monitors; }
    // Finds no monitor for any point, whatever the monitors list holds.
    std::optional<MonitorInfo> monitor_from_point(double, double) const override { return std::nullopt; }
    PhysicalPosition cursor_position() const override { return cursor; }
    // Only noted: theme() goes on returning no value.
    Result<void> set_theme(ThemeKind kind) override
    {
        note(kind == ThemeKind::dark ? "theme(dark)" : "theme(light)");
        return {};
    }
    // The pixels are ignored; a 32 by 32 icon leaves "icon(32x32)".
    Result<void> set_icon(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> const&) override
    {
        note("icon(" + std::to_string(width) + "x" + std::to_string(height) + ")");
        return {};
    }
    // Kept as parsed JSON, so tests compare payloads by value and not by their spacing.
    Result<void> deliver_event(std::string const& event, std::string const& payload_json) override
    {
        delivered.push_back({ event, Json::parse(payload_json) });
        return {};
    }
};

class FakeLoop final : public LoopBackend {
public:
    // May be called from any thread; the mutex guards the queue alone.
    void post(std::function<void()> work) override
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    // Nothing stops: the code is stored for the test to read, and a second call replaces the
    // first.
    void quit(int code) override { quit_code = code; }
    bool on_loop_thread() const override { return std::this_thread::get_id() == m_loop_thread; }

    // Runs what was posted so far, on the calling thread (the test's loop thread).
    void run_posted()
    {
        // The queue is swapped out under the lock and run after the lock is released. A job can
        // therefore post again without blocking on the mutex, and what it posts waits for the next
        // run_posted().
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(m_mutex);
            work.swap(m_work);
        }
        for (auto& job : work)
            job();
    }

    // Empty until quit is called, which tells "not asked to quit" from a quit with code 0.
    std::optional<int> quit_code;

private:
    // Taken when the loop is constructed, so on_loop_thread() is true only on the thread that
    // created it.
    std::thread::id m_loop_thread { std::this_thread::get_id() };
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_work;
};

// An application core over the compiled-in configuration (fixture assets) with one fake window per
// label given, in that order, all noting their changes in `journal`.
struct FakeShell {
    explicit FakeShell(std::vector<std::string> const& labels = { "main", "island", "stage" });
    // The windows hold the address of this object's journal, so a copy would still have its
    // changes noted in the first one.
    FakeShell(FakeShell const&) = delete;
    FakeShell& operator=(FakeShell const&) = delete;

    // Throws std::out_of_range when no window has that label.
    FakeWindowBackend& window(std::string_view label);
    FakeWindowBackend& operator[](std::string_view label) { return window(label); }
    App app() const { return App(core); }

    // Declared before core, so it is destroyed after this object's hold on the windows that write
    // to it.
    std::vector<std::string> journal;
    std::shared_ptr<AppCore> core;
    // Owned by core and valid only as long as the core keeps this loop.
    FakeLoop* loop;
};

} // namespace velmora::testing
