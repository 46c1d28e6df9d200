#include "platform/app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace velmora {

std::string state_already_managed_text(std::string_view type_name)
{
    return "state for type '" + std::string(type_name) + "' is already being managed";
}

bool is_valid_event_name(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/'
            || c == ':' || c == '_';
    });
}

bool is_host_event_name(std::string_view name)
{
    // In any letter case: a page's listener may compare names without case, and "Desktop:file-intent"
    // must not pass for the program's own.
    auto begins = [name](std::string_view prefix) {
        return name.size() >= prefix.size()
            && std::equal(prefix.begin(), prefix.end(), name.begin(),
                [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b); });
    };
    return begins("desktop:") || begins("shell:");
}

std::string host_event_refusal_text(std::string_view name)
{
    return "el evento " + std::string(name) + " solo lo envía el programa";
}

Window* App::window(std::string_view label) const
{
    for (auto const& window : m_core->windows) {
        if (window->label() == label)
            return window.get();
    }
    return nullptr;
}

std::vector<Window*> App::windows() const
{
    std::vector<Window*> windows;
    for (auto const& window : m_core->windows)
        windows.push_back(window.get());
    return windows;
}

void App::emit(std::string_view event, Json payload) const { emit_text(event, write_json(payload)); }

void App::emit_ordered(std::string_view event, OrderedJson payload) const { emit_text(event, write_json(payload)); }

void App::emit_to(std::string_view label, std::string_view event, Json payload) const
{
    emit_text_to(label, event, write_json(payload));
}

void App::emit_text(std::string_view event, std::string payload_json) const
{
    if (!is_valid_event_name(event))
        return;
    if (m_core->loop && !m_core->loop->on_loop_thread()) {
        post([app = *this, event = std::string(event), payload = std::move(payload_json)]() mutable {
            app.emit_text(event, std::move(payload));
        });
        return;
    }
    for (auto const& window : m_core->windows)
        (void)window->native().deliver_event(std::string(event), payload_json);
}

void App::emit_text_to(std::string_view label, std::string_view event, std::string payload_json) const
{
    if (!is_valid_event_name(event))
        return;
    if (m_core->loop && !m_core->loop->on_loop_thread()) {
        post([app = *this, label = std::string(label), event = std::string(event),
                 payload = std::move(payload_json)]() mutable { app.emit_text_to(label, event, std::move(payload)); });
        return;
    }
    if (auto* target = window(label))
        (void)target->native().deliver_event(std::string(event), payload_json);
}

void App::post(std::function<void()> work) const
{
    if (m_core->loop)
        m_core->loop->post(std::move(work));
}

void App::exit(int code) const
{
    if (code != 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    if (!m_core->loop)
        return;
    if (m_core->loop->on_loop_thread())
        m_core->loop->quit(0);
    else
        post([core = m_core] { core->loop->quit(0); });
}

void App::dispatch_window_event(Window& window, WindowEvent const& event)
{
    tell_page_of_geometry(window, event.kind());
    // A copy: a listener may add windows or listeners while it runs.
    auto listeners = m_core->window_event_listeners;
    for (auto listener : listeners)
        listener(*this, window, event);
}

void App::tell_page_of_geometry(Window& window, WindowEventKind kind)
{
    auto& watches = m_core->window_geometry;
    if (kind == WindowEventKind::destroyed) {
        if (auto found = watches.find(window.label()); found != watches.end())
            watches.erase(found);
        return;
    }
    if (kind != WindowEventKind::moved && kind != WindowEventKind::resized)
        return;
    auto& watch = watches[window.label()];
    auto notice = kind == WindowEventKind::moved ? watch.moved(window.native().outer_position())
                                                 : watch.resized(window.native().inner_size());
    if (notice)
        (void)window.native().deliver_event(std::string(notice->event), notice->payload_json);
}

} // namespace velmora
