/*
 * Declares the functions that the command table refers to by address. Their shared shape of
 * context, argument struct and reply matches the table's Body alias, so a function can be a
 * template argument there and a signature that differs does not compile. stage_open_with_system is
 * the exception: it takes its services directly and is called from a task that the table builds.
 */
#pragma once

// The command table's bodies: each takes the call's host inputs and decoded arguments, runs the
// area's operation and answers the reply once (at once, or later from a worker).

#include "desktop/command_args.h"
#include "desktop/command_context.h"
#include "desktop/link_commands.h"
#include "desktop/policy_state.h"
#include "platform/command_call.h"

namespace velmora::bodies {

// The reply comes in by reference, yet this body and others that finish later move from it, so the
// caller must not use it after the call.
void capture_screen(CommandContext&, NoArgs, Reply&);
void get_autostart(CommandContext&, NoArgs, Reply&);
void set_autostart(CommandContext&, DesktopSetAutostartArgs, Reply&);
void is_context_menu_registered(CommandContext&, NoArgs, Reply&);
void register_context_menu(CommandContext&, NoArgs, Reply&);
void unregister_context_menu(CommandContext&, NoArgs, Reply&);
void list_apps(CommandContext&, NoArgs, Reply&);
void open_app(CommandContext&, DesktopOpenAppArgs, Reply&);
void open_external(CommandContext&, DesktopOpenExternalArgs, Reply&);
void open_url(CommandContext&, DesktopOpenUrlArgs, Reply&);
void paste_text(CommandContext&, DesktopPasteTextArgs, Reply&);
void read_clipboard(CommandContext&, NoArgs, Reply&);
void write_clipboard(CommandContext&, DesktopWriteClipboardArgs, Reply&);
// Like the two base64 readers below, can return before the file has been read and the reply
// answered.
void read_text_file(CommandContext&, DesktopReadTextFileArgs, Reply&);
void read_file_base64(CommandContext&, DesktopReadFileBase64Args, Reply&);
void read_upload_base64(CommandContext&, DesktopReadUploadBase64Args, Reply&);
void set_titlebar_theme(CommandContext&, DesktopSetTitlebarThemeArgs, Reply&);
void set_tray_icon(CommandContext&, DesktopSetTrayIconArgs, Reply&);
void show_main(CommandContext&, NoArgs, Reply&);
// Answers a JSON null when no file is waiting.
void take_pending_file(CommandContext&, NoArgs, Reply&);
void toggle_fullscreen(CommandContext&, NoArgs, Reply&);
// The mesh bodies pass the reply on to the mesh service, which answers it.
void mesh_down(CommandContext&, NoArgs, Reply&);
void mesh_reconnect(CommandContext&, NoArgs, Reply&);
void mesh_status(CommandContext&, NoArgs, Reply&);
void mesh_up(CommandContext&, MeshUpArgs, Reply&);
void reposition_island(CommandContext&, NoArgs, Reply&);
void session_clear(CommandContext&, NoArgs, Reply&);
void session_load(CommandContext&, NoArgs, Reply&);
void session_store(CommandContext&, SessionStoreArgs, Reply&);
void stage_focus(CommandContext&, NoArgs, Reply&);
void stage_hide(CommandContext&, NoArgs, Reply&);
void stage_set_anchored(CommandContext&, StageSetAnchoredArgs, Reply&);
void stage_show(CommandContext&, StageShowArgs, Reply&);

// Runs on a worker of the task pool, never on the event loop.
void stage_open_with_system(StageOpenWithSystemArgs args, MediaDownloadServices const& services, Reply& reply);

} // namespace velmora::bodies
