/**
 * The two globals the desktop host injects into the top frame of its own pages (and that the fake
 * host of the tests installs the same way). Nothing outside ui/platform reads them.
 *
 * - `__VELMORA_BRIDGE__.invoke(name, args)` calls a desktop command or a shell operation ("shell."
 *   names) for this page's window and resolves with the reply value, or rejects with the failure
 *   text itself (a string, never an Error).
 * - `__VELMORA_EVENTS__.subscribe(listener)` receives every event the host delivers to this window:
 *   desktop events, events other pages emitted, and the web view's file drag-and-drop as
 *   "shell:drag-enter", "shell:drag-over", "shell:drag-drop" and "shell:drag-leave" with the payload
 *   {paths: string[], position: {x, y}} (physical pixels, relative to the web view).
 *
 * Shell operations and their arguments (replies in physical pixels):
 * - "shell.app.version" / "name" / "shell_version" / "identifier": text
 * - "shell.event.emit" {event, payload}; "shell.event.emit_to" {target, event, payload}: null
 * - "shell.window.scale_factor": number; "inner_size" / "outer_size": {width, height};
 *   "inner_position" / "outer_position" / "cursor_position": {x, y}; "title": text;
 *   "is_fullscreen" / "is_minimized" / "is_maximized" / "is_focused" / "is_visible" /
 *   "is_always_on_top": bool; "theme": "light" | "dark" | null;
 *   "current_monitor" / "primary_monitor": Monitor | null; "available_monitors": Monitor[];
 *   "monitor_from_point" {x, y}: Monitor | null
 * - "shell.window.toggle_maximize", "close", "minimize", "start_dragging": null;
 *   "set_decorations" {decorations: bool}; "set_ignore_cursor_events" {ignore: bool}: null
 */
export interface HostBridge {
  /** The label of the window this page runs in: "main", "island" or "stage". */
  readonly label: string;
  invoke(name: string, args?: unknown): Promise<unknown>;
  /**
   * Reports the address to the host, then loads it in this page's place: the host lets a page of
   * its window be replaced only by a load the page reported (or a reload, or a link or form of the
   * page's own), never by one a frame starts. Absent from hosts that check nothing of the kind.
   */
  navigate?(address: string): void;
}

export type HostEventListener = (event: string, payload: unknown) => void;

export interface HostEvents {
  /** Adds a listener; the returned function removes it. */
  subscribe(listener: HostEventListener): () => void;
}

export interface Monitor {
  name: string | null;
  size: { width: number; height: number };
  position: { x: number; y: number };
  workArea: { position: { x: number; y: number }; size: { width: number; height: number } };
  scaleFactor: number;
}

export const BRIDGE_GLOBAL = "__VELMORA_BRIDGE__";
export const EVENTS_GLOBAL = "__VELMORA_EVENTS__";

declare global {
  interface Window {
    __VELMORA_BRIDGE__?: HostBridge;
    __VELMORA_EVENTS__?: HostEvents;
  }
}

export function hostBridge(): HostBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__VELMORA_BRIDGE__;
}

export function hostEvents(): HostEvents | undefined {
  return typeof window === "undefined" ? undefined : window.__VELMORA_EVENTS__;
}
