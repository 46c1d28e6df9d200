#pragma once

// A shell without a toolkit: windows that keep their state in fields and record the events they were
// handed, and a loop that queues posted work until a test runs it.

#include "platform/app.h"

#include <deque>
#include <mutex>
#include <thread>

namespace velmora::testing {

struct DeliveredEvent {
    std::string name;
    Json payload;
};

class FakeWindowBackend final : public WindowBackend {
public:
    std::string title_text { "Velmora" };
    bool visible { true };
    bool focused { false };
    bool minimized { false };
    bool maximized { false };
    bool fullscreen { false };
    bool always_on_top { false };
    bool decorated { true };
    bool ignore_cursor { false };
    bool close_requested { false };
    PhysicalPosition position { 10, 20 };
    PhysicalSize size { 800, 600 };
    double scale { 1.0 };
    std::vector<MonitorInfo> monitors;
    std::vector<DeliveredEvent> delivered;

    std::string title() const override { return title_text; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    void focus() override { focused = true; }
    void unminimize() override { minimized = false; }
    void minimize() override { minimized = true; }
    void toggle_maximize() override { maximized = !maximized; }
    void request_close() override { close_requested = true; }
    bool is_visible() const override { return visible; }
    bool is_focused() const override { return focused; }
    bool is_minimized() const override { return minimized; }
    bool is_maximized() const override { return maximized; }
    bool is_fullscreen() const override { return fullscreen; }
    bool is_always_on_top() const override { return always_on_top; }
    bool is_decorated() const override { return decorated; }
    Result<void> set_fullscreen(bool on) override
    {
        fullscreen = on;
        return {};
    }
    void set_always_on_top(bool on) override { always_on_top = on; }
    void set_decorations(bool on) override { decorated = on; }
    Result<void> set_ignore_cursor_events(bool ignore) override
    {
        ignore_cursor = ignore;
        return {};
    }
    Result<void> start_dragging() override { return {}; }
    void set_position(PhysicalPosition p) override { position = p; }
    void set_size(PhysicalSize s) override { size = s; }
    double scale_factor() const override { return scale; }
    PhysicalPosition inner_position() const override { return position; }
    PhysicalPosition outer_position() const override { return position; }
    PhysicalSize inner_size() const override { return size; }
    PhysicalSize outer_size() const override { return size; }
    std::optional<ThemeKind> theme() const override { return std::nullopt; }
    std::optional<MonitorInfo> current_monitor() const override { return primary_monitor(); }
    std::optional<MonitorInfo> primary_monitor() const override
    {
        return monitors.empty() ? std::nullopt : std::optional(monitors.front());
    }
    std::vector<MonitorInfo> available_monitors() const override { return monitors; }
    std::optional<MonitorInfo> monitor_from_point(double, double) const override { return primary_monitor(); }
    PhysicalPosition cursor_position() const override { return {}; }
    Result<void> set_theme(ThemeKind) override { return {}; }
    Result<void> set_icon(std::uint32_t, std::uint32_t, std::vector<std::uint8_t> const&) override { return {}; }
    Result<void> deliver_event(std::string const& event, std::string const& payload_json) override
    {
        delivered.push_back({ event, Json::parse(payload_json) });
        return {};
    }
};

class FakeLoop final : public LoopBackend {
public:
    void post(std::function<void()> work) override
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    void quit(int code) override { quit_code = code; }
    bool on_loop_thread() const override { return std::this_thread::get_id() == m_loop_thread; }

    // Runs what was posted so far, on the calling thread (the test's loop thread).
    void run_posted()
    {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(m_mutex);
            work.swap(m_work);
        }
        for (auto& job : work)
            job();
    }

    std::optional<int> quit_code;

private:
    std::thread::id m_loop_thread { std::this_thread::get_id() };
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_work;
};

// An application core over the compiled-in configuration (fixture assets) with one fake window per
// label given.
struct FakeShell {
    explicit FakeShell(std::vector<std::string> const& labels = { "main", "island", "stage" });

    FakeWindowBackend& window(std::string_view label);
    App app() const { return App(core); }

    std::shared_ptr<AppCore> core;
    FakeLoop* loop;
};

} // namespace velmora::testing
