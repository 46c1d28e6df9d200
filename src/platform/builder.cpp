#include "platform/builder.h"

#include "platform/shell_run.h"

namespace velmora {

Builder::Builder()
    : m_core(std::make_shared<AppCore>())
{ }

Builder& Builder::single_instance(SecondInstanceHandler handler)
{
    m_core->single_instance = true;
    m_core->second_instance_handler = handler;
    return *this;
}

Builder& Builder::autostart(std::vector<std::string> extra_arguments)
{
    m_core->autostart_arguments = std::move(extra_arguments);
    return *this;
}

Builder& Builder::setup(SetupHook hook)
{
    m_core->setup_hook = hook;
    return *this;
}

Builder& Builder::command_handler(CommandHandler handler)
{
    m_core->command_handler = handler;
    return *this;
}

Builder& Builder::add_window_event_listener(WindowEventHandler handler)
{
    m_core->window_event_listeners.push_back(handler);
    return *this;
}

Result<void> Builder::run(AppContext context)
{
    m_core->context.emplace(std::move(context));
    auto backend = create_shell_backend(m_core);
    return run_shell(m_core, *backend);
}

} // namespace velmora
