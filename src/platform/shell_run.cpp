#include "platform/shell_run.h"

#include "platform/process_arguments.h"
#include "platform/single_instance.h"
#include "platform/text.h"

#include <cstdio>
#include <cstdlib>

namespace velmora {

namespace {

[[noreturn]] void fail_setup(std::string const& text)
{
    std::fprintf(stderr, "Failed to setup app: %s\n", text.c_str());
    std::fflush(stderr);
    std::_Exit(101);
}

// The listener calls back on a thread of its own; the handler runs on the loop, and not at all once
// the application is gone.
HandOverCallback hand_over_to_loop(std::weak_ptr<AppCore> weak)
{
    return [weak](HandOver hand_over) {
        auto core = weak.lock();
        if (!core || !core->second_instance_handler)
            return;
        // What came over the channel is someone's command line: kept as text, nothing more.
        std::vector<std::string> arguments;
        for (auto const& argument : hand_over.arguments)
            arguments.push_back(utf8_lossy(argument));
        std::string directory = utf8_lossy(hand_over.working_directory);
        App(core).post([weak, arguments = std::move(arguments), directory = std::move(directory)]() mutable {
            if (auto core = weak.lock()) {
                App app(core);
                core->second_instance_handler(app, std::move(arguments), std::move(directory));
            }
        });
    };
}

} // namespace

Result<void> run_shell(std::shared_ptr<AppCore> core, ShellBackend& backend)
{
    auto& context = *core->context;
    core->loop = backend.create_loop();

    std::unique_ptr<InstanceListener> instance_listener;
    if (core->single_instance) {
        HandOver this_start { process_arguments(), process_working_directory() };
        auto claim = claim_single_instance(context.product.identifier, this_start, hand_over_to_loop(core));
        if (!claim)
            return make_error("single instance: " + claim.error().text);
        if (!claim.value().listener) {
            std::fflush(nullptr);
            std::exit(0);
        }
        instance_listener = std::move(claim.value().listener);
    }

    if (auto started = backend.start(context); !started)
        return started;

    for (auto const& definition : context.windows) {
        if (!definition.create_at_start)
            continue;
        if (App(core).window(definition.label))
            fail_setup("a window with the label `" + definition.label + "` already exists");
        core->windows.push_back(backend.create_window(definition));
        auto& native = core->windows.back()->native();
        core->window_geometry.insert_or_assign(
            definition.label, WindowGeometryWatch(native.outer_position(), native.inner_size()));
    }

    if (core->setup_hook) {
        App app(core);
        auto setup = core->setup_hook(app);
        if (!setup)
            fail_setup(setup.error().text);
    }

    backend.run_loop();

    // Windows go before what the backend made for them; the channel closes last, so a late second
    // start still finds someone to hand over to until the very end.
    core->windows.clear();
    backend.stop();
    instance_listener.reset();
    return {};
}

} // namespace velmora
