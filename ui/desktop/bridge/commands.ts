// The web UI's one way to call each desktop command. Every wrapper has a fixed behaviour outside the
// desktop host (no call, a fixed value, or the call's own failure) and a fixed one when the host
// refuses, so a screen can call it from a plain browser without checking first.
import { invoke, isDesktopHost } from "../../platform";
import { toFileIntent, type FileIntent } from "./fileIntent";

export { isDesktopHost } from "../../platform";

/** One installed program the host found. */
export interface AppEntry {
  name: string;
  path: string;
}

/** Runs the command only inside the host; outside it resolves without calling anything. */
async function inHostOnly(command: string, args: Record<string, unknown> = {}): Promise<void> {
  if (!isDesktopHost()) return;
  await invoke(command, args);
}

export function setDesktopPolicy(
  verbs: string[],
  strictApps: boolean,
  allowedApps: string[],
): Promise<void> {
  return inHostOnly("desktop_set_policy", { verbs, strictApps, allowedApps });
}

export async function nativeOpenUrl(url: string): Promise<void> {
  await invoke("desktop_open_url", { url });
}

export function nativeOpenApp(name: string): Promise<string> {
  return invoke<string>("desktop_open_app", { name });
}

/** The screen as Base64 image text (JPEG, or PNG when the host could not encode JPEG). */
export function captureScreen(): Promise<string> {
  return invoke<string>("desktop_capture_screen");
}

export async function nativeOpenExternal(url: string): Promise<void> {
  await invoke("desktop_open_external", { url });
}

/** True for an absolute http: or https: URL, the only links that may leave the web UI. */
export function isWebUrl(url: string): boolean {
  try {
    const { protocol } = new URL(url);
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false;
  }
}

/**
 * Opens a link outside the web UI: the system's browser inside the host, a new tab in a plain
 * browser. Only http(s) links go anywhere; inside the host a refused link opens nothing rather than
 * loading it into the program's own web view.
 */
export function openExternal(url: string): void {
  if (!isWebUrl(url)) return;
  if (!isDesktopHost()) {
    window.open(url, "_blank", "noopener,noreferrer");
    return;
  }
  nativeOpenExternal(url).catch(() => {
    // The host said why it refused; there is nothing safe to fall back to.
  });
}

/** Types the text into whatever program has the keyboard focus; outside the host nothing happens. */
export function pasteText(text: string): Promise<void> {
  return inHostOnly("desktop_paste_text", { text });
}

export function setAutostart(enable: boolean): Promise<void> {
  return inHostOnly("desktop_set_autostart", { enable });
}

export async function getAutostart(): Promise<boolean> {
  if (!isDesktopHost()) return false;
  try {
    return (await invoke("desktop_get_autostart")) === true;
  } catch {
    return false;
  }
}

export function setTitlebarTheme(dark: boolean): Promise<void> {
  return inHostOnly("desktop_set_titlebar_theme", { dark });
}

export async function readClipboardText(): Promise<string> {
  if (!isDesktopHost()) return "";
  const text = await invoke("desktop_read_clipboard");
  return typeof text === "string" ? text : "";
}

export function writeClipboardText(text: string): Promise<void> {
  return inHostOnly("desktop_write_clipboard", { text });
}

/** The file the program was started with, once; null when there is none or the host fails. */
export async function takePendingFile(): Promise<FileIntent | null> {
  if (!isDesktopHost()) return null;
  try {
    return toFileIntent(await invoke("desktop_take_pending_file"));
  } catch {
    return null;
  }
}

export function readLocalTextFile(path: string): Promise<string> {
  return invoke<string>("desktop_read_text_file", { path });
}

export function readLocalFileBase64(path: string): Promise<string> {
  return invoke<string>("desktop_read_file_base64", { path });
}

export function readUploadBase64(path: string): Promise<string> {
  return invoke<string>("desktop_read_upload_base64", { path });
}

export function setContextMenuRegistered(on: boolean): Promise<void> {
  return inHostOnly(on ? "desktop_register_context_menu" : "desktop_unregister_context_menu");
}

export async function isContextMenuRegistered(): Promise<boolean> {
  if (!isDesktopHost()) return false;
  try {
    return (await invoke("desktop_is_context_menu_registered")) === true;
  } catch {
    return false;
  }
}

export async function scanInstalledApps(): Promise<AppEntry[]> {
  if (!isDesktopHost()) return [];
  const apps = await invoke("desktop_list_apps");
  return Array.isArray(apps) ? (apps as AppEntry[]) : [];
}

/**
 * Joins the mesh with the pairing's management URL and set-up key. The key goes to the host and
 * nowhere else; outside the host the call fails with the bridge's own text.
 */
export async function meshUp(managementUrl: string, setupKey: string): Promise<void> {
  await invoke("mesh_up", { managementUrl, setupKey });
}

/** Brings an enrolled mesh client back up; outside the host it fails with the bridge's text. */
export async function meshReconnect(): Promise<void> {
  await invoke("mesh_reconnect");
}

/** Takes this computer off the mesh; outside the host there is nothing to take down. */
export function meshDown(): Promise<void> {
  return inHostOnly("mesh_down");
}

/** The mesh client's own status lines; outside the host it fails with the bridge's text. */
export async function meshStatus(): Promise<string> {
  const text = await invoke("mesh_status");
  return typeof text === "string" ? text : "";
}

/** Brings the main window to the front; a failure or a plain browser leaves things as they are. */
export async function showMainWindow(): Promise<void> {
  await inHostOnly("desktop_show_main").catch(() => undefined);
}

/** Brings the stage to the front; a failure or a plain browser leaves things as they are. */
export async function focusStage(): Promise<void> {
  await inHostOnly("stage_focus").catch(() => undefined);
}

/** Where and how big the stage opens: logical px; x and y physical, null for under the island. */
export interface StageShowArgs {
  width: number;
  height: number;
  x: number | null;
  y: number | null;
}

/** Shows the stage window; rejects with the host's text (outside the host, the bridge's). */
export async function stageShow(args: StageShowArgs): Promise<void> {
  await invoke("stage_show", { ...args });
}

/** Hides the stage window; a failure or a plain browser leaves things as they are. */
export async function stageHide(): Promise<void> {
  await inHostOnly("stage_hide").catch(() => undefined);
}

/** Keeps the stage on top under the island (true) or where the user put it (false). */
export async function stageSetAnchored(anchored: boolean): Promise<void> {
  await inHostOnly("stage_set_anchored", { anchored }).catch(() => undefined);
}

/**
 * Downloads a cloud media file from its stream URL and opens it with the system's player;
 * rejects with the host's text (outside the host, the bridge's).
 */
export async function stageOpenWithSystem(url: string, name: string): Promise<void> {
  await invoke("stage_open_with_system", { url, name });
}
