// The fuzz targets exercise decoding and dispatch, not the desktop: every body answers that it is
// not here, so no input can reach a real service, and the dispatch runs without a desktop state.

#include "desktop/command_bodies.h"

namespace velmora::bodies {

std::string stub_failure(std::string_view body) { return std::string(body) + ": sin cuerpo en la prueba"; }

void capture_screen(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("capture_screen")); }
void get_autostart(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("get_autostart")); }
void set_autostart(CommandContext&, DesktopSetAutostartArgs, Reply& reply)
{
    reply.failure(stub_failure("set_autostart"));
}
void is_context_menu_registered(CommandContext&, NoArgs, Reply& reply)
{
    reply.failure(stub_failure("is_context_menu_registered"));
}
void register_context_menu(CommandContext&, NoArgs, Reply& reply)
{
    reply.failure(stub_failure("register_context_menu"));
}
void unregister_context_menu(CommandContext&, NoArgs, Reply& reply)
{
    reply.failure(stub_failure("unregister_context_menu"));
}
void list_apps(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("list_apps")); }
void open_app(CommandContext&, DesktopOpenAppArgs, Reply& reply) { reply.failure(stub_failure("open_app")); }
void open_external(CommandContext&, DesktopOpenExternalArgs, Reply& reply)
{
    reply.failure(stub_failure("open_external"));
}
void open_url(CommandContext&, DesktopOpenUrlArgs, Reply& reply) { reply.failure(stub_failure("open_url")); }
void paste_text(CommandContext&, DesktopPasteTextArgs, Reply& reply) { reply.failure(stub_failure("paste_text")); }
void read_clipboard(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("read_clipboard")); }
void write_clipboard(CommandContext&, DesktopWriteClipboardArgs, Reply& reply)
{
    reply.failure(stub_failure("write_clipboard"));
}
void read_text_file(CommandContext&, DesktopReadTextFileArgs, Reply& reply)
{
    reply.failure(stub_failure("read_text_file"));
}
void read_file_base64(CommandContext&, DesktopReadFileBase64Args, Reply& reply)
{
    reply.failure(stub_failure("read_file_base64"));
}
void read_upload_base64(CommandContext&, DesktopReadUploadBase64Args, Reply& reply)
{
    reply.failure(stub_failure("read_upload_base64"));
}
void set_titlebar_theme(CommandContext&, DesktopSetTitlebarThemeArgs, Reply& reply)
{
    reply.failure(stub_failure("set_titlebar_theme"));
}
void set_tray_icon(CommandContext&, DesktopSetTrayIconArgs, Reply& reply)
{
    reply.failure(stub_failure("set_tray_icon"));
}
void show_main(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("show_main")); }
void take_pending_file(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("take_pending_file")); }
void toggle_fullscreen(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("toggle_fullscreen")); }
void mesh_down(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("mesh_down")); }
void mesh_reconnect(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("mesh_reconnect")); }
void mesh_status(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("mesh_status")); }
void mesh_up(CommandContext&, MeshUpArgs, Reply& reply) { reply.failure(stub_failure("mesh_up")); }
void reposition_island(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("reposition_island")); }
void session_clear(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("session_clear")); }
void session_load(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("session_load")); }
void session_store(CommandContext&, SessionStoreArgs, Reply& reply) { reply.failure(stub_failure("session_store")); }
void stage_focus(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("stage_focus")); }
void stage_hide(CommandContext&, NoArgs, Reply& reply) { reply.failure(stub_failure("stage_hide")); }
void stage_set_anchored(CommandContext&, StageSetAnchoredArgs, Reply& reply)
{
    reply.failure(stub_failure("stage_set_anchored"));
}
void stage_show(CommandContext&, StageShowArgs, Reply& reply) { reply.failure(stub_failure("stage_show")); }
void stage_open_with_system(StageOpenWithSystemArgs, MediaDownloadServices const&, Reply& reply)
{
    reply.failure(stub_failure("stage_open_with_system"));
}

} // namespace velmora::bodies
