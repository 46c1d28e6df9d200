#if !defined(__linux__)
#    error "Linux only"
#endif

// The shell's event loop on GTK3. Needs: libgtk-3-dev, libwebkit2gtk-4.1-dev. GDK is held to its X11
// backend: under Wayland a client cannot place its own windows, and the island and the stage must
// be placed.

#include "platform/builder.h"
#include "platform/linux/gtk_window.h"
#include "platform/linux/web_context.h"
#include "platform/log.h"
#include "platform/process_arguments.h"
#include "platform/single_instance.h"
#include "platform/text.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

namespace velmora {

namespace {

class GtkLoop final : public LoopBackend {
public:
    GtkLoop()
        : m_loop_thread(std::this_thread::get_id())
    { }

    void post(std::function<void()> work) override
    {
        auto* job = new std::function<void()>(std::move(work));
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* job = static_cast<std::function<void()>*>(data);
                try {
                    (*job)();
                } catch (std::exception const& error) {
                    log(LogLevel::error, std::string("posted work failed: ") + error.what());
                } catch (...) {
                    log(LogLevel::error, "posted work failed");
                }
                return G_SOURCE_REMOVE;
            },
            job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    void quit(int) override
    {
        if (gtk_main_level() > 0)
            gtk_main_quit();
    }

    bool on_loop_thread() const override { return std::this_thread::get_id() == m_loop_thread; }

private:
    std::thread::id m_loop_thread;
};

[[noreturn]] void fail_setup(std::string const& text)
{
    std::fprintf(stderr, "Failed to setup app: %s\n", text.c_str());
    std::fflush(stderr);
    std::_Exit(101);
}

} // namespace

Result<void> run_native_shell(std::shared_ptr<AppCore> core)
{
    auto& context = *core->context;

    // Before the guard: a hand-over that arrives while the windows are built waits in the loop.
    core->loop = std::make_unique<GtkLoop>();

    std::unique_ptr<InstanceListener> instance_listener;
    if (core->single_instance) {
        HandOver this_start { process_arguments(), process_working_directory() };
        std::weak_ptr<AppCore> weak = core;
        auto claim = claim_single_instance(context.product.identifier, this_start, [weak](HandOver hand_over) {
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
        });
        if (!claim)
            return make_error("single instance: " + claim.error().text);
        if (!claim.value().listener) {
            std::fflush(nullptr);
            std::exit(0);
        }
        instance_listener = std::move(claim.value().listener);
    }

    gdk_set_allowed_backends("x11");
    g_set_prgname(context.product.identifier.c_str());
    g_set_application_name(context.product.product_name.c_str());
    if (!gtk_init_check(nullptr, nullptr))
        return make_error("cannot open an X11 display (is DISPLAY set?)");

    WebKitWebContext* web_context = create_shared_web_context(core);

    for (auto const& definition : context.windows) {
        if (!definition.create_at_start)
            continue;
        if (App(core).window(definition.label))
            fail_setup("a window with the label `" + definition.label + "` already exists");
        core->windows.push_back(create_gtk_window(core, web_context, definition));
    }

    if (core->setup_hook) {
        App app(core);
        auto setup = core->setup_hook(app);
        if (!setup)
            fail_setup(setup.error().text);
    }

    gtk_main();

    // Windows go before the context they use; the channel closes last, so a late second start
    // still finds someone to hand over to until the very end.
    core->windows.clear();
    g_object_unref(web_context);
    instance_listener.reset();
    return {};
}

} // namespace velmora
