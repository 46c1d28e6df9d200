/*
 * Stands in for the shell's windows in tests: most setters change plain fields that the getters
 * read back, and most changing calls also add a line to a journal. JournalApp builds one backend
 * per label, hands it to a Window in the AppCore and keeps a raw pointer, so a test can still
 * reach the fields through operator[]. Its backends write to one shared vector, which is what lets
 * a test check the order of calls between windows.
 */
#pragma once

// A window of the shell without a window system: answers its queries from fields the test sets
// and records every change in order.

#include "platform/app.h"

#include <string>
#include <vector>

namespace velmora::testing {

class JournalWindowBackend final : public WindowBackend {
public:
    std::vector<std::string>* journal { nullptr }; // shared across windows, so order is visible
    std::string label;

    bool visible { true };
    bool focused { false };
    bool minimized { false };
    bool fullscreen { false };
    bool always_on_top { false };
    bool fail_fullscreen { false };
    PhysicalPosition position;
    PhysicalSize size { 560, 220 };
    std::optional<MonitorInfo> current;
    std::optional<MonitorInfo> primary;
    std::vector<MonitorInfo> monitors;
    PhysicalPosition cursor;
    std::vector<std::pair<std::string, Json>> events;

    // The label goes in front: a window labelled main that is shown leaves "main.show". Without a
    // journal the fields still change, but no line is written.
    void note(std::string what)
    {
        if (journal)
            journal->push_back(label + "." + what);
    }

    std::string title() const override { return label; }
    void show() override { visible = true, note("show"); }
    void hide() override { visible = false, note("hide"); }
    void focus() override { focused = true, note("focus"); }
    void unminimize() override { minimized = false, note("unminimize"); }
    void minimize() override { minimized = true, note("minimize"); }
    // Only the journal shows this call and request_close: neither changes a field, and
    // is_maximized stays false.
    void toggle_maximize() override { note("toggle_maximize"); }
    void request_close() override { note("request_close"); }
    bool is_visible() const override { return visible; }
    bool is_focused() const override { return focused; }
    bool is_minimized() const override { return minimized; }
    bool is_maximized() const override { return false; }
    bool is_fullscreen() const override { return fullscreen; }
    bool is_always_on_top() const override { return always_on_top; }
    bool is_decorated() const override { return true; }
    Result<void> set_fullscreen(bool on) override
    {
        // The refusal comes before the field and the journal are touched, so a failed switch
        // leaves no trace in either.
        if (fail_fullscreen)
            return make_error("no se pudo cambiar la pantalla completa");
        fullscreen = on;
        note(on ? "fullscreen(on)" : "fullscreen(off)");
        return {};
    }
    void set_always_on_top(bool on) override { always_on_top = on, note(on ? "on_top(on)" : "on_top(off)"); }
    void set_decorations(bool) override { }
    Result<void> set_ignore_cursor_events(bool ignore) override
    {
        note(ignore ? "ignore_cursor(on)" : "ignore_cursor(off)");
        return {};
    }
    Result<void> start_dragging() override { return {}; }
    void set_position(PhysicalPosition p) override
    {
        position = p;
        // Moving to x 10, y 20 on window main is recorded as "main.position(10,20)".
        note("position(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")");
    }
    void set_size(PhysicalSize s) override
    {
        size = s;
        note("size(" + std::to_string(s.width) + "x" + std::to_string(s.height) + ")");
    }
    // A factor of 1.0 makes physical and logical pixels the same number, so tests can compare
    // sizes without conversion.
    double scale_factor() const override { return 1.0; }
    // Inner and outer geometry share the same fields, so this window has no frame or title bar to
    // allow for.
    PhysicalPosition inner_position() const override { return position; }
    PhysicalPosition outer_position() const override { return position; }
    PhysicalSize inner_size() const override { return size; }
    PhysicalSize outer_size() const override { return size; }
    // Stays empty even after set_theme, which leaves only a journal line.
    std::optional<ThemeKind> theme() const override { return std::nullopt; }
    std::optional<MonitorInfo> current_monitor() const override { return current; }
    std::optional<MonitorInfo> primary_monitor() const override { return primary; }
    std::vector<MonitorInfo> available_monitors() const override { return monitors; }
    std::optional<MonitorInfo> monitor_from_point(double, double) const override { return std::nullopt; }
    PhysicalPosition cursor_position() const override { return cursor; }
    Result<void> set_theme(ThemeKind kind) override
    {
        note(kind == ThemeKind::dark ? "theme(dark)" : "theme(light)");
        return {};
    }
    Result<void> set_icon(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> const&) override
    {
        note("icon(" + std::to_string(width) + "x" + std::to_string(height) + ")");
        return {};
    }
    Result<void> deliver_event(std::string const& event, std::string const& payload_json) override
    {
        // The payload is kept parsed, so tests compare Json values instead of their spelling.
        // Events go to this list and not to the journal.
        events.emplace_back(event, Json::parse(payload_json));
        return {};
    }
};

// An application of fake windows, with no event loop: events are delivered at once.
class JournalApp {
public:
    explicit JournalApp(std::vector<std::string> const& labels)
        : m_core(std::make_shared<AppCore>())
    {
        for (auto const& label : labels) {
            auto backend = std::make_unique<JournalWindowBackend>();
            backend->label = label;
            // Each backend holds the address of this object's journal, so the JournalApp must stay
            // in place and outlive their use.
            backend->journal = &journal;
            // The raw pointer has to be taken before the move below, which leaves backend null. It
            // is usable as long as the Window keeps its backend.
            m_backends.push_back(backend.get());
            m_core->windows.push_back(std::make_unique<Window>(label, std::move(backend)));
        }
    }

    App app() const { return App(m_core); }
    AppCore& core() { return *m_core; }

    JournalWindowBackend& operator[](std::string const& label)
    {
        // With a repeated label the first window made is found. An unknown label throws, so a
        // misspelt name ends the test instead of yielding a null reference.
        for (auto* backend : m_backends) {
            if (backend->label == label)
                return *backend;
        }
        throw std::out_of_range(label);
    }

    // Declared before m_core and so destroyed after this object lets go of the core.
    std::vector<std::string> journal;

private:
    std::shared_ptr<AppCore> m_core;
    std::vector<JournalWindowBackend*> m_backends;
};

} // namespace velmora::testing
