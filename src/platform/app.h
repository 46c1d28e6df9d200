#pragma once

// The running application as every callback sees it. `App` is a copyable handle; the state behind
// it lives until the event loop has returned.

#include "platform/app_context.h"
#include "platform/command_call.h"
#include "platform/result.h"
#include "platform/window.h"
#include "platform/window_geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace velmora {

class App;

// False: not handled; the call's reply is left untouched and the shell answers "Command <name> not
// found".
using CommandHandler = bool (*)(App&, CommandCall&);
// Runs once on the loop thread after the windows exist; a failure ends the program.
using SetupHook = Result<void> (*)(App&);
using WindowEventHandler = void (*)(App&, Window&, WindowEvent const&);
// A later start of the program: its whole argument list (program path first) and working directory.
using SecondInstanceHandler = void (*)(App&, std::vector<std::string> arguments, std::string working_directory);

// At most one value per type; filled before the loop runs, read afterwards (each value guards itself).
class ManagedState {
public:
    template<typename T, typename... Args>
    bool manage(Args&&... args)
    {
        auto [it, inserted] = m_values.try_emplace(std::type_index(typeid(T)));
        if (inserted)
            it->second = std::make_shared<T>(std::forward<Args>(args)...);
        return inserted;
    }

    template<typename T>
    T* get() const
    {
        auto it = m_values.find(std::type_index(typeid(T)));
        return it == m_values.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> m_values;
};

// "state for type '<name>' is already being managed"
std::string state_already_managed_text(std::string_view type_name);

// The event loop as the portable core needs it.
class LoopBackend {
public:
    virtual ~LoopBackend() = default;
    // Any thread; the work runs on the loop thread. Work posted after the loop ended is dropped.
    virtual void post(std::function<void()> work) = 0;
    // Loop thread only: ends the loop; the program then ends with this code.
    virtual void quit(int code) = 0;
    virtual bool on_loop_thread() const = 0;
};

struct AppCore {
    std::optional<AppContext> context; // set when the application is built
    ManagedState state;
    CommandHandler command_handler { nullptr };
    SetupHook setup_hook { nullptr };
    std::vector<WindowEventHandler> window_event_listeners;
    std::map<std::string, WindowGeometryWatch, std::less<>> window_geometry; // by window label
    SecondInstanceHandler second_instance_handler { nullptr };
    bool single_instance { false };
    std::optional<std::vector<std::string>> autostart_arguments; // set when the autostart service is on
    std::vector<std::unique_ptr<Window>> windows; // in creation order
    std::unique_ptr<LoopBackend> loop;
};

class App {
public:
    explicit App(std::shared_ptr<AppCore> core)
        : m_core(std::move(core))
    { }

    // Loop thread only. Nothing when no window has that label.
    Window* window(std::string_view label) const;
    std::vector<Window*> windows() const;

    // Any thread (posts to the loop). Sends to every window; an invalid name or a failure to send is
    // dropped.
    void emit(std::string_view event, Json payload) const;
    // For payloads whose keys keep their order (a handed-over file's {"path","name","action"}).
    void emit_ordered(std::string_view event, OrderedJson payload) const;
    void emit_to(std::string_view label, std::string_view event, Json payload) const;
    // The payload already written as JSON text.
    void emit_text(std::string_view event, std::string payload_json) const;
    void emit_text_to(std::string_view label, std::string_view event, std::string payload_json) const;

    // Any thread: the work runs on the loop thread.
    void post(std::function<void()> work) const;
    // Any thread. Ends the program with this code: 0 by ending the event loop, any other code at once.
    void exit(int code) const;

    AppContext const& context() const { return *m_core->context; }

    template<typename T>
    T* state() const
    {
        return m_core->state.get<T>();
    }

    // Loop thread only: hands the event to every window-event listener, in order, after telling the
    // window's own page of a changed position or size.
    void dispatch_window_event(Window& window, WindowEvent const& event);

    AppCore& core() const { return *m_core; }

private:
    void tell_page_of_geometry(Window& window, WindowEventKind kind);

    std::shared_ptr<AppCore> m_core;
};

// Letters, digits, '-', '/', ':' and '_'; at least one.
bool is_valid_event_name(std::string_view name);

// Names only the program itself sends ("desktop:…", "shell:…", in any letter case): a page that could emit one could
// make another window act on a hotkey, a file hand-over or a drop that never happened.
bool is_host_event_name(std::string_view name);

// The refusal a page's emit of such a name gets.
std::string host_event_refusal_text(std::string_view name);

} // namespace velmora
