// The fuzz targets exercise decoding and dispatch, not the desktop: every body answers that it is
// not here, so no input can reach a real service.

#include "desktop/command_bodies.h"

namespace velmora::bodies {

void capture_screen(CommandContext&, NoArgs, Reply& reply) { reply.failure("capture_screen"); }
void get_autostart(CommandContext&, NoArgs, Reply& reply) { reply.failure("get_autostart"); }
void set_autostart(CommandContext&, DesktopSetAutostartArgs, Reply& reply) { reply.failure("set_autostart"); }
void is_context_menu_registered(CommandContext&, NoArgs, Reply& reply) { reply.failure("is_context_menu_registered"); }
void register_context_menu(CommandContext&, NoArgs, Reply& reply) { reply.failure("register_context_menu"); }
void unregister_context_menu(CommandContext&, NoArgs, Reply& reply) { reply.failure("unregister_context_menu"); }
void list_apps(CommandContext&, NoArgs, Reply& reply) { reply.failure("list_apps"); }
void open_app(CommandContext&, DesktopOpenAppArgs, Reply& reply) { reply.failure("open_app"); }
void open_external(CommandContext&, DesktopOpenExternalArgs, Reply& reply) { reply.failure("open_external"); }
void open_url(CommandContext&, DesktopOpenUrlArgs, Reply& reply) { reply.failure("open_url"); }
void paste_text(CommandContext&, DesktopPasteTextArgs, Reply& reply) { reply.failure("paste_text"); }
void read_clipboard(CommandContext&, NoArgs, Reply& reply) { reply.failure("read_clipboard"); }
void write_clipboard(CommandContext&, DesktopWriteClipboardArgs, Reply& reply) { reply.failure("write_clipboard"); }
void read_text_file(CommandContext&, DesktopReadTextFileArgs, Reply& reply) { reply.failure("read_text_file"); }
void read_file_base64(CommandContext&, DesktopReadFileBase64Args, Reply& reply) { reply.failure("read_file_base64"); }
void read_upload_base64(CommandContext&, DesktopReadUploadBase64Args, Reply& reply)
{
    reply.failure("read_upload_base64");
}
void set_titlebar_theme(CommandContext&, DesktopSetTitlebarThemeArgs, Reply& reply)
{
    reply.failure("set_titlebar_theme");
}
void set_tray_icon(CommandContext&, DesktopSetTrayIconArgs, Reply& reply) { reply.failure("set_tray_icon"); }
void show_main(CommandContext&, NoArgs, Reply& reply) { reply.failure("show_main"); }
void take_pending_file(CommandContext&, NoArgs, Reply& reply) { reply.failure("take_pending_file"); }
void toggle_fullscreen(CommandContext&, NoArgs, Reply& reply) { reply.failure("toggle_fullscreen"); }
void mesh_down(CommandContext&, NoArgs, Reply& reply) { reply.failure("mesh_down"); }
void mesh_reconnect(CommandContext&, NoArgs, Reply& reply) { reply.failure("mesh_reconnect"); }
void mesh_status(CommandContext&, NoArgs, Reply& reply) { reply.failure("mesh_status"); }
void mesh_up(CommandContext&, MeshUpArgs, Reply& reply) { reply.failure("mesh_up"); }
void reposition_island(CommandContext&, NoArgs, Reply& reply) { reply.failure("reposition_island"); }
void session_clear(CommandContext&, NoArgs, Reply& reply) { reply.failure("session_clear"); }
void session_load(CommandContext&, NoArgs, Reply& reply) { reply.failure("session_load"); }
void session_store(CommandContext&, SessionStoreArgs, Reply& reply) { reply.failure("session_store"); }
void stage_focus(CommandContext&, NoArgs, Reply& reply) { reply.failure("stage_focus"); }
void stage_hide(CommandContext&, NoArgs, Reply& reply) { reply.failure("stage_hide"); }
void stage_set_anchored(CommandContext&, StageSetAnchoredArgs, Reply& reply) { reply.failure("stage_set_anchored"); }
void stage_show(CommandContext&, StageShowArgs, Reply& reply) { reply.failure("stage_show"); }
void stage_open_with_system(StageOpenWithSystemArgs args, Reply& reply) { reply.failure("stage_open_with_system"); }

} // namespace velmora::bodies
