// A stand-in for the desktop host that tests drive: it answers commands from scripted handlers,
// refuses what the contract refuses, records every call and delivers events to the windows'
// listeners. It knows nothing of browsers; jsdom.ts and browser.ts install it into pages.
import { fillText, refusal, type DesktopContract } from "./contract";

export type HostEventListener = (event: string, payload: unknown) => void;

/** Answers one call; a thrown or rejected string becomes the call's failure text. */
export type Handler = (args: Record<string, unknown>, window: string) => unknown;

export interface RecordedCall {
  window: string;
  name: string;
  args: Record<string, unknown>;
  /** The shell's refusal text when the call never reached a handler. */
  refused?: string;
}

export interface FileIntentPayload {
  path: string;
  name: string;
  action: string;
}

export type DragKind = "enter" | "over" | "drop" | "leave";

const MONITOR = {
  name: "fake-0",
  size: { width: 1920, height: 1080 },
  position: { x: 0, y: 0 },
  workArea: { position: { x: 0, y: 0 }, size: { width: 1920, height: 1040 } },
  scaleFactor: 1,
};

/** What a freshly started program answers to the window queries. */
const WINDOW_DEFAULTS: Record<string, unknown> = {
  "shell.app.version": "0.0.0-fake",
  "shell.app.name": "Velmora",
  "shell.app.shell_version": "0.0.0-fake",
  "shell.app.identifier": "velmora.desktop",
  "shell.window.scale_factor": 1,
  "shell.window.inner_position": { x: 0, y: 0 },
  "shell.window.outer_position": { x: 0, y: 0 },
  "shell.window.inner_size": { width: 1280, height: 800 },
  "shell.window.outer_size": { width: 1280, height: 800 },
  "shell.window.is_fullscreen": false,
  "shell.window.is_minimized": false,
  "shell.window.is_maximized": false,
  "shell.window.is_focused": true,
  "shell.window.is_visible": true,
  "shell.window.title": "Velmora",
  "shell.window.theme": null,
  "shell.window.current_monitor": MONITOR,
  "shell.window.primary_monitor": MONITOR,
  "shell.window.available_monitors": [MONITOR],
  "shell.window.monitor_from_point": MONITOR,
  "shell.window.cursor_position": { x: 0, y: 0 },
  "shell.window.is_always_on_top": false,
};

export class FakeHost {
  readonly calls: RecordedCall[] = [];
  /** The slot `desktop_take_pending_file` empties. */
  pendingFile: FileIntentPayload | null = null;
  clipboard = "";
  session: string | null = null;

  private readonly handlers = new Map<string, Handler>();
  private readonly listeners = new Map<string, Set<HostEventListener>>();

  constructor(readonly contract: DesktopContract) {
    for (const [name, value] of Object.entries(WINDOW_DEFAULTS)) this.reply(name, value);
    this.handle("desktop_take_pending_file", () => {
      const intent = this.pendingFile;
      this.pendingFile = null;
      return intent;
    });
    this.handle("desktop_read_clipboard", () => this.clipboard);
    this.handle("desktop_write_clipboard", ({ text }) => {
      this.clipboard = text as string;
      return null;
    });
    this.handle("session_load", () => this.session);
    this.handle("session_store", ({ value }) => {
      this.session = value as string;
      return null;
    });
    this.handle("session_clear", () => {
      this.session = null;
      return null;
    });
    this.reply("desktop_get_autostart", false);
    this.reply("desktop_is_context_menu_registered", false);
    this.reply("desktop_list_apps", []);
    // As in the host, a page may not send the program's own events: they would make another
    // window act on a hotkey, a file hand-over or a drop that never happened.
    const fromPage = (event: unknown) => {
      const name = String(event);
      const lower = name.toLowerCase();
      if (lower.startsWith("desktop:") || lower.startsWith("shell:"))
        throw fillText(this.contract.texts.host_event, name);
      return name;
    };
    this.handle("shell.event.emit", ({ event, payload }) => {
      this.emit(fromPage(event), payload ?? null);
      return null;
    });
    this.handle("shell.event.emit_to", ({ target, event, payload }) => {
      this.emitTo(String(target), fromPage(event), payload ?? null);
      return null;
    });
  }

  /** Scripts the answer of one command or shell operation. */
  handle(name: string, handler: Handler): this {
    this.handlers.set(name, handler);
    return this;
  }

  reply(name: string, value: unknown): this {
    return this.handle(name, () => value);
  }

  fail(name: string, text: string): this {
    return this.handle(name, () => Promise.reject(text));
  }

  /** The calls that reached a handler under this name, oldest first. */
  callsTo(name: string): RecordedCall[] {
    return this.calls.filter((c) => c.name === name && c.refused === undefined);
  }

  /** One call from a window's page, as the shell would run it. */
  async invoke(window: string, name: string, args: unknown = {}): Promise<unknown> {
    // The real bridge carries the arguments as JSON text, which drops undefined values.
    const wire = JSON.parse(JSON.stringify(args ?? {})) as Record<string, unknown>;
    const refused = refusal(this.contract, window, name, wire);
    this.calls.push(
      refused === null ? { window, name, args: wire } : { window, name, args: wire, refused },
    );
    if (refused !== null) throw refused;
    const handler = this.handlers.get(name);
    try {
      return (await handler?.(wire, window)) ?? null;
    } catch (error) {
      throw typeof error === "string" ? error : String(error);
    }
  }

  subscribe(window: string, listener: HostEventListener): () => void {
    let set = this.listeners.get(window);
    if (!set) {
      set = new Set();
      this.listeners.set(window, set);
    }
    set.add(listener);
    return () => set.delete(listener);
  }

  /** An event to every window's listeners. */
  emit(event: string, payload: unknown = null): void {
    for (const window of [...this.listeners.keys()]) this.emitTo(window, event, payload);
  }

  /** An event to one window's listeners only. */
  emitTo(window: string, event: string, payload: unknown = null): void {
    for (const listener of [...(this.listeners.get(window) ?? [])]) listener(event, payload);
  }

  /** Files dragged from outside onto one window's web view. */
  drag(window: string, kind: DragKind, paths: string[] = [], position = { x: 10, y: 10 }): void {
    this.emitTo(window, `shell:drag-${kind}`, { paths, position });
  }

  /** The user (or the system) moved one window: its own page hears the new outer position. */
  moved(window: string, x: number, y: number): void {
    this.emitTo(window, "shell:window-moved", { x, y });
  }

  /** One window's inner size changed: its own page hears it. */
  resized(window: string, width: number, height: number): void {
    this.emitTo(window, "shell:window-resized", { width, height });
  }
}
