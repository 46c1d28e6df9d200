#pragma once

// Assembles the application: plugins, managed state, the callbacks, then builds and runs it.

#include "platform/app.h"

#include <memory>

namespace velmora {

class Builder {
public:
    Builder();

    // A later start hands its arguments and working directory to this one and ends with code 0.
    Builder& single_instance(SecondInstanceHandler handler);
    // Start at logon, with these extra launch arguments.
    Builder& autostart(std::vector<std::string> extra_arguments);

    // True when stored; false when a value of that type is already managed.
    template<typename T, typename... Args>
    bool manage(Args&&... args)
    {
        return m_core->state.manage<T>(std::forward<Args>(args)...);
    }

    Builder& setup(SetupHook hook);
    Builder& command_handler(CommandHandler handler);
    Builder& add_window_event_listener(WindowEventHandler handler);

    // Builds the application and runs the event loop on the calling thread: creates the windows
    // marked for creation at start, in list order, then runs the setup hook. A window that cannot be
    // created or a failing setup hook ends the program ("Failed to setup app: ...", code 101).
    // Returns when the loop has ended; an error when the application cannot be built or run.
    Result<void> run(AppContext context);

private:
    std::shared_ptr<AppCore> m_core;
};

} // namespace velmora
