/*
 * Wires the desktop integration together at start-up and handles what it later delivers. Setup
 * fills the shared DesktopState with the shortcut service, the tray and the clipboard automation,
 * then places the island window and starts its polling thread. Shortcut presses are posted to the
 * loop and looked up in the binding table; tray clicks and menu items have handlers of their own.
 * All these routes end in the same small functions, which emit an event, show the main window,
 * start the read-aloud worker or quit. DesktopState must be managed by the app before setup runs.
 */
#include "desktop/app_setup.h"

#include "desktop/desktop_events.h"
#include "desktop/desktop_state.h"
#include "desktop/hot_zone_poller.h"
#include "desktop/startup_callbacks.h"
#include "desktop/window_commands.h"
#include "desktop/window_geometry.h"
#include "platform/keyboard.h"
#include "platform/log.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace velmora {

namespace {

// Replaces the first "{}" only; a text without one comes back unchanged.
std::string fill_placeholder(std::string_view text, std::string_view value)
{
    std::string out(text);
    if (auto at = out.find("{}"); at != std::string::npos)
        out.replace(at, 2, value);
    return out;
}

// Threads the program cannot do without: no thread means no program, as with any allocation.
template<typename Work>
void spawn_detached(Work work)
{
    // A detached thread cannot be joined, so the work must own everything it uses, as the lambda
    // holding its own copy of app does.
    try {
        std::thread(std::move(work)).detach();
    } catch (std::system_error const&) {
        std::fputs("failed to spawn thread\n", stderr);
        std::abort();
    }
}

void run_action(App& app, HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::hotkey_mic:
        return emit_hotkey_mic(app);
    case HotkeyAction::hotkey_conversation:
        return emit_hotkey_conversation(app);
    case HotkeyAction::clipboard_assist:
        return emit_clipboard_assist(app);
    case HotkeyAction::read_aloud:
        return start_read_aloud(app);
    case HotkeyAction::dictation_toggle:
        return emit_dictation_toggle(app);
    }
}

// Without an island window this does nothing. Without a primary monitor the window keeps its
// position but is still made to ignore the cursor.
void place_island(App& app)
{
    Window* island = app.window("island");
    if (!island)
        return;
    auto primary = island->native().primary_monitor();
    if (primary) {
        // The monitor's own origin is added: on X11 the primary monitor need not sit at (0, 0).
        island->native().set_position(island_top_centre(*primary, island->native().outer_size().width));
    }
    (void)island->native().set_ignore_cursor_events(true);
}

} // namespace

// The menu ids are the strings handle_tray_menu_event compares against, so an id changed here must
// be changed there too.
TrayDescription tray_description(App const& app)
{
    TrayDescription tray;
    tray.id = "main-tray";
    tray.tooltip = "Asistente";
    tray.menu = {
        { "show", "Mostrar" },
        { "talk", "Hablar" },
        { "conversation", "Plática fluida" },
        TrayMenuEntry::separator(),
        { "quit", "Salir" },
    };
    // Leaves the left click to handle_tray_icon_event, which shows the main window.
    tray.menu_on_left_click = false;
    auto const& context = app.context();
    // The pixels are copied into the description, which then does not depend on the context's
    // buffer. With no default icon the image stays unset.
    if (!context.default_icon.empty()) {
        tray.image = TrayImage { context.default_icon_width, context.default_icon_height,
            std::vector<std::uint8_t>(context.default_icon.begin(), context.default_icon.end()) };
    }
    return tray;
}

// Only missing state or a shortcut service that cannot be created makes setup fail. A single
// refused shortcut, a missing tray or a missing clipboard leaves the rest of the program to start
// without it.
Result<void> handle_app_setup(App& app)
{
    auto* services = app.state<DesktopState>();
    if (!services)
        return make_error("state for type '" + std::string(DesktopState::type_name) + "' is not managed");

    // Presses come from the service's own thread; they are handled on the loop, releases not at all.
    auto shortcuts = GlobalShortcuts::create([app](Shortcut shortcut, ShortcutState state) {
        if (state == ShortcutState::released)
            return;
        // The closure takes its own copies of app and shortcut, because it runs after this
        // callback has returned.
        app.post([app, shortcut]() mutable { handle_global_shortcut(app, shortcut, ShortcutState::pressed); });
    });
    if (!shortcuts)
        return shortcuts.error();
    // Stored before registration so that the service outlives this function; the bindings are
    // registered on the stored object.
    services->shortcuts = std::move(shortcuts).value();
    for (auto const& binding : hotkey_bindings) {
        // One refused combination, for instance one another program already holds, is logged and
        // the loop goes on to the others.
        auto registered = services->shortcuts->register_shortcut(binding.shortcut);
        if (!registered)
            log_warn(fill_placeholder(binding.failure_text, registered.error().text));
    }

    auto tray = Tray::create(
        tray_description(app), [app](TrayIconEvent const& event) mutable { handle_tray_icon_event(app, event); },
        [app](std::string const& id) mutable { handle_tray_menu_event(app, id); });
    if (tray)
        services->tray = std::move(tray).value();

    // The clipboard lives on the loop thread with the toolkit; the paste and read-aloud workers reach
    // it by posting there. Without a clipboard or XTest those commands answer that they cannot work.
    if (auto clipboard = create_clipboard()) {
        services->clipboard = std::move(clipboard).value();
        // A keyboard that cannot be created is passed on as null. The workers test for that and
        // skip the key presses.
        auto keyboard = create_keyboard();
        services->automation = ClipboardAutomation::create({
            keyboard.ok() ? std::shared_ptr<Keyboard>(std::move(keyboard).value()) : nullptr,
            services->clipboard,
            [app](std::function<void()> task) { app.post(std::move(task)); },
            [app](std::string const& name, Json const& payload) { app.emit(name, payload); },
            system_sleeper(),
            std::chrono::milliseconds(2000),
            TaskRunner {},
        });
    }

    place_island(app);
    // Started after place_island, so the island has been positioned before polling begins.
    spawn_detached([app] { poll_island_hot_zone(app); });
    return {};
}

// The setup callback already drops releases; the test here keeps the rule for direct callers as
// well.
void handle_global_shortcut(App& app, Shortcut shortcut, ShortcutState state)
{
    if (state == ShortcutState::released)
        return;
    // Equality covers modifiers and key together, so Ctrl+Shift+Space does not run the binding for
    // Ctrl+Alt+Shift+Space.
    for (auto const& binding : hotkey_bindings) {
        if (binding.shortcut == shortcut)
            return run_action(app, binding.action);
    }
}

void handle_tray_icon_event(App& app, TrayIconEvent const& event)
{
    // Acts on the button's release only, so a press followed by its release shows the window once.
    if (event.kind == TrayIconEvent::Kind::click && event.button == TrayMouseButton::left
        && event.state == TrayButtonState::up)
        desktop_show_main(app);
}

// An id that matches none of the four is ignored.
void handle_tray_menu_event(App& app, std::string const& item_id)
{
    if (item_id == "conversation")
        emit_hotkey_conversation(app);
    else if (item_id == "show")
        desktop_show_main(app);
    else if (item_id == "talk")
        emit_hotkey_mic(app);
    else if (item_id == "quit")
        app.exit(0);
}

void emit_hotkey_mic(App& app) { app.emit(desktop_event::hotkey_mic, nullptr); }
void emit_hotkey_conversation(App& app) { app.emit(desktop_event::hotkey_conversation, nullptr); }
void emit_dictation_toggle(App& app) { app.emit(desktop_event::dictation_toggle, nullptr); }

// Unlike the other emitters, this one calls for the main window first and sends the event
// afterwards.
void emit_clipboard_assist(App& app)
{
    desktop_show_main(app);
    app.emit(desktop_event::clipboard_assist, nullptr);
}

// Does nothing when setup found no clipboard, since automation is then never created.
void start_read_aloud(App& app)
{
    auto* services = app.state<DesktopState>();
    if (services && services->automation)
        services->automation->start_read_aloud();
}

} // namespace velmora
