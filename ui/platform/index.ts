import { hostBridge, hostEvents, type Monitor } from "./host";

export type { Monitor } from "./host";
export {
  readStorage,
  writeStorage,
  removeStorage,
  readSession,
  writeSession,
  removeSession,
  clearStoragesExcept,
} from "./storage";

/** The failure text of a call made where no desktop host exists (a plain browser). */
export const NO_HOST_TEXT = "sin host de escritorio";

/** True when the page runs inside the desktop host (either injected global is enough). */
export function isDesktopHost(): boolean {
  return hostBridge() !== undefined || hostEvents() !== undefined;
}

/** Calls a desktop command; rejects with the host's failure text (a string). */
export function invoke<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) return Promise.reject(NO_HOST_TEXT);
  return bridge.invoke(command, args) as Promise<T>;
}

/** Loads another page of ours in this window's place, as the host lets a page do it. */
export function navigateTo(address: string): void {
  const bridge = hostBridge();
  if (bridge?.navigate) bridge.navigate(address);
  else window.location.assign(address);
}

export interface HostEvent<T> {
  event: string;
  payload: T;
}

/** Listens to one event name in this page; resolves with the function that stops listening. */
export function listen<T = unknown>(
  event: string,
  handler: (event: HostEvent<T>) => void,
): Promise<() => void> {
  const events = hostEvents();
  if (!events) return Promise.reject(NO_HOST_TEXT);
  const unsubscribe = events.subscribe((name, payload) => {
    if (name === event) handler({ event: name, payload: payload as T });
  });
  return Promise.resolve(unsubscribe);
}

/** Sends an event to every window's listeners, this page's included. */
export async function emit(event: string, payload: unknown = null): Promise<void> {
  await invoke("shell.event.emit", { event, payload });
}

/** Sends an event to the listeners of one window only. */
export async function emitTo(
  target: string,
  event: string,
  payload: unknown = null,
): Promise<void> {
  await invoke("shell.event.emit_to", { target, event, payload });
}

export function appVersion(): Promise<string> {
  return invoke<string>("shell.app.version");
}

export interface PhysicalSize {
  width: number;
  height: number;
}

export interface PhysicalPosition {
  x: number;
  y: number;
}

/** The window this page runs in; every operation acts on it and needs its window's grant. */
export interface CurrentWindow {
  readonly label: string;
  scaleFactor(): Promise<number>;
  innerSize(): Promise<PhysicalSize>;
  outerSize(): Promise<PhysicalSize>;
  outerPosition(): Promise<PhysicalPosition>;
  cursorPosition(): Promise<PhysicalPosition>;
  isVisible(): Promise<boolean>;
  isMinimized(): Promise<boolean>;
  isFullscreen(): Promise<boolean>;
  isMaximized(): Promise<boolean>;
  currentMonitor(): Promise<Monitor | null>;
  primaryMonitor(): Promise<Monitor | null>;
  startDragging(): Promise<void>;
  setIgnoreCursorEvents(ignore: boolean): Promise<void>;
  /** Shows or removes the system's title bar and borders. */
  setDecorations(on: boolean): Promise<void>;
  close(): Promise<void>;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  /** The window moved (outer position, physical px); resolves with the function that stops. */
  onMoved(handler: (position: PhysicalPosition) => void): Promise<() => void>;
  /** The window's inner size changed (physical px); resolves with the function that stops. */
  onResized(handler: (size: PhysicalSize) => void): Promise<() => void>;
}

function windowOperation<T>(operation: string, args: Record<string, unknown> = {}): Promise<T> {
  return invoke<T>(`shell.window.${operation}`, args);
}

const whole = (value: unknown): number => {
  const n = Number(value);
  return Number.isFinite(n) ? Math.round(n) : 0;
};

function onShellEvent<T>(
  name: string,
  read: (data: Record<string, unknown>) => T,
  handler: (value: T) => void,
): Promise<() => void> {
  const events = hostEvents();
  if (!events) return Promise.reject(NO_HOST_TEXT);
  const unsubscribe = events.subscribe((event, payload) => {
    if (event !== name) return;
    const data =
      typeof payload === "object" && payload !== null ? (payload as Record<string, unknown>) : {};
    handler(read(data));
  });
  return Promise.resolve(unsubscribe);
}

/** The current window, or null outside the desktop host. */
export function currentWindow(): CurrentWindow | null {
  const bridge = hostBridge();
  if (!bridge) return null;
  return {
    label: bridge.label,
    scaleFactor: () => windowOperation("scale_factor"),
    innerSize: () => windowOperation("inner_size"),
    outerSize: () => windowOperation("outer_size"),
    outerPosition: () => windowOperation("outer_position"),
    cursorPosition: () => windowOperation("cursor_position"),
    isVisible: () => windowOperation("is_visible"),
    isMinimized: () => windowOperation("is_minimized"),
    isFullscreen: () => windowOperation("is_fullscreen"),
    isMaximized: () => windowOperation("is_maximized"),
    currentMonitor: () => windowOperation("current_monitor"),
    primaryMonitor: () => windowOperation("primary_monitor"),
    startDragging: () => windowOperation("start_dragging"),
    setIgnoreCursorEvents: (ignore) => windowOperation("set_ignore_cursor_events", { ignore }),
    setDecorations: (on) => windowOperation("set_decorations", { decorations: on }),
    close: () => windowOperation("close"),
    minimize: () => windowOperation("minimize"),
    toggleMaximize: () => windowOperation("toggle_maximize"),
    onMoved: (handler) =>
      onShellEvent("shell:window-moved", (d) => ({ x: whole(d.x), y: whole(d.y) }), handler),
    onResized: (handler) =>
      onShellEvent(
        "shell:window-resized",
        (d) => ({ width: whole(d.width), height: whole(d.height) }),
        handler,
      ),
  };
}

export type DragDropEvent =
  | { type: "enter"; paths: string[]; position: PhysicalPosition }
  | { type: "over"; paths: string[]; position: PhysicalPosition }
  | { type: "drop"; paths: string[]; position: PhysicalPosition }
  | { type: "leave"; paths: string[]; position: PhysicalPosition };

// A Map, so that no event name ("__proto__", "constructor", ...) finds Object.prototype's members.
const DRAG_EVENTS = new Map<string, DragDropEvent["type"]>([
  ["shell:drag-enter", "enter"],
  ["shell:drag-over", "over"],
  ["shell:drag-drop", "drop"],
  ["shell:drag-leave", "leave"],
]);

/** Files dragged onto this page's web view from outside, with their paths. */
export function onDragDropEvent(handler: (event: DragDropEvent) => void): Promise<() => void> {
  const events = hostEvents();
  if (!events) return Promise.reject(NO_HOST_TEXT);
  const unsubscribe = events.subscribe((name, payload) => {
    const type = DRAG_EVENTS.get(name);
    if (!type) return;
    const data = (payload ?? {}) as { paths?: unknown; position?: { x?: unknown; y?: unknown } };
    const paths = Array.isArray(data.paths)
      ? data.paths.filter((p): p is string => typeof p === "string")
      : [];
    const position = {
      x: Number(data.position?.x ?? 0) || 0,
      y: Number(data.position?.y ?? 0) || 0,
    };
    handler({ type, paths, position });
  });
  return Promise.resolve(unsubscribe);
}
