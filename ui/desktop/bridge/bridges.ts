// The bridges turn the host's desktop events and the web view's file drops into page events on the
// main window. Each is installed at most once per page and only inside the desktop host; a bridge
// whose event interface cannot be reached is simply left out.
import { isDesktopHost, listen, onDragDropEvent } from "../../platform";
import { readClipboardText, takePendingFile } from "./commands";
import { fileNameOf, toFileIntent, type FileIntent } from "./fileIntent";

/** The page events the bridges raise on `window`. */
export const PAGE_EVENTS = {
  readAloud: "read-aloud",
  hotkeyMic: "desktop-hotkey-mic",
  hotkeyConversation: "desktop-hotkey-conversation",
  clipboardAssist: "clipboard-assist",
  fileIntent: "file-intent",
  orbDragOver: "orb-drag-over",
} as const;

export interface PageEventDetails {
  "read-aloud": { text: string };
  "desktop-hotkey-mic": null;
  "desktop-hotkey-conversation": null;
  "clipboard-assist": { content: string };
  "file-intent": FileIntent;
  "orb-drag-over": { over: boolean };
}

function raise<K extends keyof PageEventDetails>(name: K, detail: PageEventDetails[K]): void {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}

const armed = new Set<string>();

/** True the first time a bridge is armed inside the host; later armings do nothing. */
function armOnce(bridge: string): boolean {
  if (armed.has(bridge) || !isDesktopHost()) return false;
  armed.add(bridge);
  return true;
}

function ignore(): void {
  // The bridge stays out; the page works without it.
}

function trimmedText(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}

export function bridgeReadAloud(): void {
  if (!armOnce("read-aloud")) return;
  listen("desktop:read-aloud", ({ payload }) => {
    const text = trimmedText(payload);
    if (text) raise("read-aloud", { text });
  }).catch(ignore);
}

export function bridgeHotkeys(): void {
  if (!armOnce("hotkeys")) return;
  listen("desktop:hotkey-mic", () => raise("desktop-hotkey-mic", null)).catch(ignore);
  listen("desktop:hotkey-conversation", () => raise("desktop-hotkey-conversation", null)).catch(
    ignore,
  );
}

export function bridgeClipboardAssist(): void {
  if (!armOnce("clipboard-assist")) return;
  listen("desktop:clipboard-assist", () => {
    readClipboardText()
      .then((text) => {
        const content = trimmedText(text);
        if (content) raise("clipboard-assist", { content });
      })
      .catch(ignore);
  }).catch(ignore);
}

// The file the program was started with is taken when the bridge is armed, usually long before any
// screen that handles files has mounted. It waits here for the first such screen instead of being
// raised to nobody.
let keptIntent: FileIntent | null = null;
let fileIntentConsumers = 0;

function handOver(intent: FileIntent): void {
  if (fileIntentConsumers > 0) raise("file-intent", intent);
  else keptIntent = intent;
}

/**
 * Listens to "file-intent" page events. The first consumer also receives, at once, the file the
 * program was started with when no one was listening yet. Returns the function that stops.
 */
export function onFileIntent(handler: (intent: FileIntent) => void): () => void {
  const listener = (event: Event) => {
    const intent = toFileIntent((event as CustomEvent<unknown>).detail);
    if (intent) handler(intent);
  };
  window.addEventListener("file-intent", listener);
  fileIntentConsumers += 1;
  let active = true;
  if (keptIntent) {
    const intent = keptIntent;
    keptIntent = null;
    handler(intent);
  }
  return () => {
    if (!active) return;
    active = false;
    fileIntentConsumers -= 1;
    window.removeEventListener("file-intent", listener);
  };
}

export function bridgeFileIntent(): void {
  if (!armOnce("file-intent")) return;
  takePendingFile()
    .then((intent) => {
      if (intent) handOver(intent);
    })
    .catch(ignore);
  listen("desktop:file-intent", ({ payload }) => {
    const intent = toFileIntent(payload);
    if (intent) raise("file-intent", intent);
  }).catch(ignore);
}

export function bridgeDragDrop(): void {
  if (!armOnce("drag-drop")) return;
  onDragDropEvent((event) => {
    switch (event.type) {
      case "enter":
      case "over":
        raise("orb-drag-over", { over: true });
        return;
      case "leave":
        raise("orb-drag-over", { over: false });
        return;
      case "drop":
        raise("orb-drag-over", { over: false });
        for (const path of event.paths) {
          if (path) raise("file-intent", { path, name: fileNameOf(path), action: "attach" });
        }
        return;
      default:
        exhaustive(event);
    }
  }).catch(ignore);
}

function exhaustive(value: never): never {
  throw new Error(`unexpected drag event ${JSON.stringify(value)}`);
}

/** Arms every bridge of the main window. */
export function armDesktopBridges(): void {
  bridgeReadAloud();
  bridgeHotkeys();
  bridgeClipboardAssist();
  bridgeFileIntent();
  bridgeDragDrop();
}
