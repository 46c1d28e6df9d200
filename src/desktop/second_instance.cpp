/*
 * Connects a later start of the program to the running App. Two adapters present the shell's
 * window and event calls as the interfaces the hand-over takes, and the function at the end passes
 * them to the overload that works on those.
 */
#include "desktop/file_handover.h"
#include "desktop/show_main.h"
#include "desktop/startup_callbacks.h"

namespace velmora {

namespace {

class MainWindow final : public FrontableWindow {
public:
    explicit MainWindow(Window& window)
        : m_window(window)
    { }
    // The comma runs the window call, then yields an empty success, so this adapter reports no
    // failure.
    Result<void> unminimize() override { return m_window.unminimize(), Result<void> {}; }
    Result<void> show() override { return m_window.show(), Result<void> {}; }
    Result<void> set_focus() override { return m_window.focus(), Result<void> {}; }

private:
    Window& m_window;
};

class AppEvents final : public EventSink {
public:
    explicit AppEvents(App& app)
        : m_app(app)
    { }
    Result<void> emit(std::string const& event, OrderedJson const& payload) override
    {
        m_app.emit_ordered(event, payload);
        return {};
    }

private:
    App& m_app;
};

} // namespace

// A later start brings the main window forward and hands its file, when it names one, to the pages.
void handle_second_instance(App& app, std::vector<std::string> arguments, std::string working_directory)
{
    Window* main = app.window("main");
    // Stays empty without a main window, which the overload receives as null.
    std::optional<MainWindow> frontable;
    if (main)
        frontable.emplace(*main);
    AppEvents events(app);
    handle_second_instance(frontable ? &*frontable : nullptr, events, arguments, working_directory);
}

} // namespace velmora
