#pragma once

// One window of the shell with its web view. The portable half holds the label and forwards to the
// backend's native half; portable code never sees a toolkit object.
// Thread affinity: every method is loop thread only (post from elsewhere with App::post).

#include "platform/json.h"
#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct PhysicalPosition {
    int x { 0 };
    int y { 0 };
    bool operator==(PhysicalPosition const&) const = default;
};

struct PhysicalSize {
    int width { 0 };
    int height { 0 };
    bool operator==(PhysicalSize const&) const = default;
};

struct MonitorInfo {
    std::optional<std::string> name;
    PhysicalSize size;
    PhysicalPosition position;
    PhysicalSize work_area_size;
    PhysicalPosition work_area_position;
    double scale_factor { 1.0 };
};

enum class ThemeKind { light, dark };

// The native half. Sizes and positions are physical pixels of the virtual screen.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    virtual std::string title() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual void unminimize() = 0;
    virtual void minimize() = 0;
    virtual void toggle_maximize() = 0;
    // Asks the window to close as the user's close button would: listeners see a close request.
    virtual void request_close() = 0;

    virtual bool is_visible() const = 0;
    virtual bool is_focused() const = 0;
    virtual bool is_minimized() const = 0;
    virtual bool is_maximized() const = 0;
    virtual bool is_fullscreen() const = 0;
    virtual bool is_always_on_top() const = 0;
    virtual bool is_decorated() const = 0;

    virtual Result<void> set_fullscreen(bool fullscreen) = 0;
    virtual void set_always_on_top(bool on_top) = 0;
    virtual void set_decorations(bool decorations) = 0;
    virtual Result<void> set_ignore_cursor_events(bool ignore) = 0;
    virtual Result<void> start_dragging() = 0;
    virtual void set_position(PhysicalPosition position) = 0;
    virtual void set_size(PhysicalSize size) = 0;

    virtual double scale_factor() const = 0;
    virtual PhysicalPosition inner_position() const = 0;
    virtual PhysicalPosition outer_position() const = 0;
    virtual PhysicalSize inner_size() const = 0;
    virtual PhysicalSize outer_size() const = 0;
    virtual std::optional<ThemeKind> theme() const = 0;

    virtual std::optional<MonitorInfo> current_monitor() const = 0;
    virtual std::optional<MonitorInfo> primary_monitor() const = 0;
    virtual std::vector<MonitorInfo> available_monitors() const = 0;
    virtual std::optional<MonitorInfo> monitor_from_point(double x, double y) const = 0;
    virtual PhysicalPosition cursor_position() const = 0;

    // An explicit light or dark variant of the title bar and the window's theme.
    virtual Result<void> set_theme(ThemeKind theme) = 0;
    // The window's icon, RGBA rows top to bottom (width * height * 4 bytes).
    virtual Result<void> set_icon(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> const& rgba) = 0;

    // Hands one event to the page, its payload already written as JSON; the name is already checked.
    virtual Result<void> deliver_event(std::string const& event, std::string const& payload_json) = 0;
};

class Window {
public:
    Window(std::string label, std::unique_ptr<WindowBackend> backend)
        : m_label(std::move(label))
        , m_backend(std::move(backend))
    { }
    Window(Window const&) = delete;
    Window& operator=(Window const&) = delete;

    std::string const& label() const { return m_label; }
    WindowBackend& native() { return *m_backend; }
    WindowBackend const& native() const { return *m_backend; }

    // The everyday operations, so callers do not reach for native() for them.
    void show() { m_backend->show(); }
    void hide() { m_backend->hide(); }
    void focus() { m_backend->focus(); }
    void unminimize() { m_backend->unminimize(); }
    bool is_visible() const { return m_backend->is_visible(); }
    std::string title() const { return m_backend->title(); }

private:
    std::string m_label;
    std::unique_ptr<WindowBackend> m_backend;
};

enum class WindowEventKind { close_requested, focused, unfocused, moved, resized, destroyed };

// One event of one window, handed to every listener in order. A close request goes ahead unless a
// listener prevents it.
class WindowEvent {
public:
    explicit WindowEvent(WindowEventKind kind, bool* close_prevented = nullptr)
        : m_kind(kind)
        , m_close_prevented(close_prevented)
    { }

    WindowEventKind kind() const { return m_kind; }
    void prevent_close() const
    {
        if (m_close_prevented)
            *m_close_prevented = true;
    }

private:
    WindowEventKind m_kind;
    bool* m_close_prevented;
};

} // namespace velmora
