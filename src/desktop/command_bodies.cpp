/*
 * Connects the command table to the operations of each area: a body picks the services its
 * operation needs out of the context, calls it and sees to the reply. Where the operation returns
 * a result, the body passes it to answer; where it has nothing to report, the body replies with a
 * JSON null. Other operations take the reply by move and answer it themselves, after which the
 * body must not touch it. Several services that a desktop may lack are checked first and answered
 * with an error text.
 */
#include "desktop/command_bodies.h"

#include "desktop/autostart_commands.h"
#include "desktop/clipboard_commands.h"
#include "desktop/context_menu.h"
#include "desktop/desktop_state.h"
#include "desktop/file_commands.h"
#include "desktop/link_commands.h"
#include "desktop/pending_file.h"
#include "desktop/policy_commands.h"
#include "desktop/reply_json.h"
#include "desktop/screen_capture_command.h"
#include "desktop/session.h"
#include "desktop/tray_icon.h"
#include "desktop/window_commands.h"
#include "platform/app.h"

namespace velmora::bodies {

namespace {

// Text for a service the setup hook could not bring up (no display, no clipboard).
Error unavailable(std::string_view what)
{
    // The caller's text brings its own article: "el portapapeles" gives "el portapapeles no está
    // disponible en este escritorio".
    return make_error(std::string(what) + " no está disponible en este escritorio");
}

// Adapts the tray to IconTarget, so that desktop_set_tray_icon can treat tray and window alike. It
// holds a reference, so the tray must outlive it; set_tray_icon below keeps the adapter for one
// call.
class TrayIcon final : public IconTarget {
public:
    explicit TrayIcon(Tray& tray)
        : m_tray(tray)
    { }
    Result<void> set_icon(RgbaImage const& image) override
    {
        return m_tray.set_image(TrayImage { image.width, image.height, image.rgba });
    }

private:
    Tray& m_tray;
};

// The window counterpart of TrayIcon, under the same lifetime rule.
class WindowIcon final : public IconTarget {
public:
    explicit WindowIcon(Window& window)
        : m_window(window)
    { }
    Result<void> set_icon(RgbaImage const& image) override
    {
        return m_window.native().set_icon(image.width, image.height, image.rgba);
    }

private:
    Window& m_window;
};

// Null when the app has no window with the caller's label, so the result has to be checked before
// use.
Window* calling_window(CommandContext& context) { return context.app->window(context.window_label); }

} // namespace

void capture_screen(CommandContext& context, NoArgs, Reply& reply)
{
    // Binds the policy itself and not the context: the lambda may run after this call has
    // returned, when the context is gone, while the policy belongs to the application's state.
    PolicyState& policy = context.policy;
    ScreenCaptureServices services {
        [&policy](std::string const& verb) { return policy_allows(policy, verb); },
        context.desktop->open_screen,
        context.desktop->io.runner(),
    };
    desktop_capture_screen(services, std::move(reply));
}

void get_autostart(CommandContext& context, NoArgs, Reply& reply)
{
    // The error is wrapped in Result<Json> so that it leaves through the same answer call as a
    // real result.
    if (!context.desktop->autostart)
        return answer(reply, Result<Json>(unavailable("el inicio automático")));
    answer(reply, desktop_get_autostart(*context.desktop->autostart));
}

void set_autostart(CommandContext& context, DesktopSetAutostartArgs args, Reply& reply)
{
    if (!context.desktop->autostart)
        return answer(reply, Result<Json>(unavailable("el inicio automático")));
    answer(reply, desktop_set_autostart(*context.desktop->autostart, args.enable));
}

void is_context_menu_registered(CommandContext& context, NoArgs, Reply& reply)
{
    // The file manager verbs, when present, take the place of the registry. There is no check on
    // the registry, so it has to be set whenever file_manager_verbs is empty.
    if (auto* verbs = context.desktop->file_manager_verbs.get())
        return answer(reply, desktop_is_context_menu_registered(*verbs));
    answer(reply, desktop_is_context_menu_registered(*context.desktop->registry));
}

void register_context_menu(CommandContext& context, NoArgs, Reply& reply)
{
    // Must choose the same branch as the query and the removal; otherwise the query would look in
    // a place where the registration was never written.
    if (auto* verbs = context.desktop->file_manager_verbs.get())
        return answer(reply, desktop_register_context_menu(*verbs, context.desktop->program_path()));
    answer(reply, desktop_register_context_menu(*context.desktop->registry, context.desktop->program_path()));
}

void unregister_context_menu(CommandContext& context, NoArgs, Reply& reply)
{
    if (auto* verbs = context.desktop->file_manager_verbs.get())
        return answer(reply, desktop_unregister_context_menu(*verbs));
    answer(reply, desktop_unregister_context_menu(*context.desktop->registry));
}

void list_apps(CommandContext& context, NoArgs, Reply& reply)
{
    answer(reply, desktop_list_apps(context.desktop->apps));
}

void open_app(CommandContext& context, DesktopOpenAppArgs args, Reply& reply)
{
    // No policy check is made here; the policy is handed to the operation together with the name.
    answer(reply, desktop_open_app(context.policy, context.desktop->apps, args.name));
}

void open_external(CommandContext& context, DesktopOpenExternalArgs args, Reply& reply)
{
    answer(reply, desktop_open_external(context.desktop->opener, args.url));
}

void open_url(CommandContext& context, DesktopOpenUrlArgs args, Reply& reply)
{
    answer(reply, desktop_open_url(context.policy, context.desktop->opener, args.url));
}

void paste_text(CommandContext& context, DesktopPasteTextArgs args, Reply& reply)
{
    if (!context.desktop->automation)
        return answer(reply, Result<Json>(unavailable("el pegado automático")));
    // The reply comes at once, while the paste runs on its own thread, so a success does not mean
    // that the text has arrived in the other program.
    answer(reply, desktop_paste_text(*context.desktop->automation, args.text));
}

void read_clipboard(CommandContext& context, NoArgs, Reply& reply)
{
    if (!context.desktop->clipboard)
        return answer(reply, Result<Json>(unavailable("el portapapeles")));
    // The sleeper is passed in for the pauses between tries while another program holds the
    // clipboard.
    answer(reply, desktop_read_clipboard(*context.desktop->clipboard, context.desktop->sleep));
}

void write_clipboard(CommandContext& context, DesktopWriteClipboardArgs args, Reply& reply)
{
    if (!context.desktop->clipboard)
        return answer(reply, Result<Json>(unavailable("el portapapeles")));
    answer(reply, desktop_write_clipboard(*context.desktop->clipboard, args.text, context.desktop->sleep));
}

void read_text_file(CommandContext& context, DesktopReadTextFileArgs args, Reply& reply)
{
    // The path is moved out of args because the work may outlast this call, and the runner decides
    // where it is done. The same holds for the two base64 readers below.
    desktop_read_text_file(std::move(args.path), std::move(reply), context.desktop->io.runner());
}

void read_file_base64(CommandContext& context, DesktopReadFileBase64Args args, Reply& reply)
{
    desktop_read_file_base64(std::move(args.path), std::move(reply), context.desktop->io.runner());
}

void read_upload_base64(CommandContext& context, DesktopReadUploadBase64Args args, Reply& reply)
{
    desktop_read_upload_base64(std::move(args.path), std::move(reply), context.desktop->io.runner());
}

void set_titlebar_theme(CommandContext& context, DesktopSetTitlebarThemeArgs args, Reply& reply)
{
    // The command acts on the window that sent it, so a window that is already gone is an error
    // and not a reason to fall back to another one.
    Window* window = calling_window(context);
    if (!window)
        return answer(reply, Result<void>(make_error("la ventana ya no existe")));
    // Always an explicit theme, never the system's own choice.
    answer(reply, window->native().set_theme(args.dark ? ThemeKind::dark : ThemeKind::light));
}

void set_tray_icon(CommandContext& context, DesktopSetTrayIconArgs args, Reply& reply)
{
    // The optionals keep the adapters on the stack, and one without a tray or main window behind
    // it stays empty and is passed as a null target.
    std::optional<TrayIcon> tray;
    if (context.desktop->tray)
        tray.emplace(*context.desktop->tray);
    std::optional<WindowIcon> main;
    if (Window* window = context.app->window("main"))
        main.emplace(*window);
    // The targets are plain pointers to the locals above, so the operation has to be done with
    // them by the time it returns. The pixels are moved, not copied, into the image.
    answer(reply,
        desktop_set_tray_icon(RgbaImage { std::move(args.rgba), args.width, args.height }, tray ? &*tray : nullptr,
            main ? &*main : nullptr));
}

void show_main(CommandContext& context, NoArgs, Reply& reply)
{
    desktop_show_main(*context.app);
    // The reply text is JSON, so this is the literal null and not a string.
    reply.success("null");
}

void take_pending_file(CommandContext& context, NoArgs, Reply& reply)
{
    // Having no store and having no file waiting both answer null as a success; the caller tells
    // them from a file by the value of the reply.
    auto intent = context.pending_file ? context.pending_file->take() : std::nullopt;
    reply.success(intent ? write_json(file_intent_json(*intent)) : "null");
}

void toggle_fullscreen(CommandContext& context, NoArgs, Reply& reply)
{
    Window* window = calling_window(context);
    if (!window)
        return answer(reply, Result<void>(make_error("la ventana ya no existe")));
    answer(reply, desktop_toggle_fullscreen(*window));
}

// The mesh service is dereferenced without a check, here and in the three bodies below, so it must
// be set before these commands are served.
void mesh_down(CommandContext& context, NoArgs, Reply& reply) { context.desktop->mesh->down(std::move(reply)); }
void mesh_reconnect(CommandContext& context, NoArgs, Reply& reply)
{
    context.desktop->mesh->reconnect(std::move(reply));
}
void mesh_status(CommandContext& context, NoArgs, Reply& reply) { context.desktop->mesh->status(std::move(reply)); }
void mesh_up(CommandContext& context, MeshUpArgs args, Reply& reply)
{
    context.desktop->mesh->up(std::move(args.management_url), std::move(args.setup_key), std::move(reply));
}

void reposition_island(CommandContext& context, NoArgs, Reply& reply)
{
    // Qualified because body and operation share a name; velmora:: picks the operation in the
    // outer namespace. The session and stage bodies below do the same.
    velmora::reposition_island(*context.app);
    reply.success("null");
}

void session_clear(CommandContext& context, NoArgs, Reply& reply)
{
    // The credentials must be set before any session command is served, as none of the three
    // bodies checks them.
    answer(reply, velmora::session_clear(*context.desktop->credentials));
}
void session_load(CommandContext& context, NoArgs, Reply& reply)
{
    answer(reply, velmora::session_load(*context.desktop->credentials));
}
void session_store(CommandContext& context, SessionStoreArgs args, Reply& reply)
{
    answer(reply, velmora::session_store(*context.desktop->credentials, args.value));
}

void stage_focus(CommandContext& context, NoArgs, Reply& reply)
{
    velmora::stage_focus(*context.app);
    reply.success("null");
}
void stage_hide(CommandContext& context, NoArgs, Reply& reply)
{
    velmora::stage_hide(*context.app);
    reply.success("null");
}
void stage_set_anchored(CommandContext& context, StageSetAnchoredArgs args, Reply& reply)
{
    velmora::stage_set_anchored(*context.app, args.anchored);
    reply.success("null");
}
void stage_show(CommandContext& context, StageShowArgs args, Reply& reply)
{
    // x and y stay optional up to the operation, which can so tell an unset position from 0.
    // Unlike the stage bodies above, this one has a result to pass on, so a failure reaches the
    // caller.
    answer(reply, velmora::stage_show(*context.app, args.width, args.height, args.x, args.y));
}

// Takes no CommandContext, because the context of the call may be gone by the time a pool worker
// gets here; the table hands in the services instead.
void stage_open_with_system(StageOpenWithSystemArgs args, MediaDownloadServices const& services, Reply& reply)
{
    answer(reply, velmora::stage_open_with_system(args.url, args.name, services));
}

} // namespace velmora::bodies
