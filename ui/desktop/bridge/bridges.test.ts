import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeHost, installFakeHost, type FakeHost } from "../../../tests/fake-host";

type Bridges = typeof import("./bridges");

const PAGE_EVENT_NAMES = [
  "read-aloud",
  "desktop-hotkey-mic",
  "desktop-hotkey-conversation",
  "clipboard-assist",
  "file-intent",
  "orb-drag-over",
];

let host: FakeHost;
let uninstall: () => void;
let raised: Array<[string, unknown]>;
const record = (event: Event) => raised.push([event.type, (event as CustomEvent).detail]);

/** A fresh page: the bridges' once-per-page flags start cleared. */
async function freshBridges(): Promise<Bridges> {
  vi.resetModules();
  return import("./bridges");
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  host = createFakeHost();
  uninstall = installFakeHost(host, "main");
  raised = [];
  PAGE_EVENT_NAMES.forEach((name) => window.addEventListener(name, record));
});

afterEach(() => {
  uninstall();
  PAGE_EVENT_NAMES.forEach((name) => window.removeEventListener(name, record));
});

describe("host events become page events", () => {
  it("raises read-aloud with the trimmed text and nothing for blank or missing text", async () => {
    const { bridgeReadAloud } = await freshBridges();
    bridgeReadAloud();
    for (const payload of ["   \n\t ", null, undefined, 42, "  hola  "]) {
      host.emit("desktop:read-aloud", payload);
    }
    expect(raised).toEqual([["read-aloud", { text: "hola" }]]);
  });

  it("passes both hotkeys on, twice in a row in their order", async () => {
    const { bridgeHotkeys } = await freshBridges();
    bridgeHotkeys();
    host.emit("desktop:hotkey-mic");
    host.emit("desktop:hotkey-conversation");
    host.emit("desktop:hotkey-mic");
    expect(raised.map(([name]) => name)).toEqual([
      "desktop-hotkey-mic",
      "desktop-hotkey-conversation",
      "desktop-hotkey-mic",
    ]);
  });

  it("reads the clipboard for clipboard-assist and stays quiet when it is blank or unreadable", async () => {
    const { bridgeClipboardAssist } = await freshBridges();
    bridgeClipboardAssist();
    host.clipboard = "  texto copiado \n";
    host.emit("desktop:clipboard-assist");
    await settle();
    host.clipboard = "   ";
    host.emit("desktop:clipboard-assist");
    await settle();
    host.fail("desktop_read_clipboard", "portapapeles ocupado");
    host.emit("desktop:clipboard-assist");
    await settle();
    expect(raised).toEqual([["clipboard-assist", { content: "texto copiado" }]]);
  });

  it("installs each bridge once however often it is armed", async () => {
    const { armDesktopBridges } = await freshBridges();
    armDesktopBridges();
    armDesktopBridges();
    host.emit("desktop:read-aloud", "una vez");
    await settle();
    expect(raised).toEqual([["read-aloud", { text: "una vez" }]]);
    expect(host.callsTo("desktop_take_pending_file")).toHaveLength(1);
  });

  it("arms nothing in a plain browser", async () => {
    uninstall();
    const { armDesktopBridges } = await freshBridges();
    expect(() => armDesktopBridges()).not.toThrow();
    await settle();
    expect(host.calls).toEqual([]);
  });
});

describe("file intents", () => {
  const intent = { path: "C:\\Docs\\informe.pdf", name: "informe.pdf", action: "summarize" };

  it("keeps the start-up file for the first consumer that mounts, once", async () => {
    const { bridgeFileIntent, onFileIntent } = await freshBridges();
    host.pendingFile = intent;
    bridgeFileIntent();
    await settle();
    expect(host.callsTo("desktop_take_pending_file")).toHaveLength(1);
    expect(host.pendingFile).toBeNull();
    expect(raised).toEqual([]);

    const first = vi.fn();
    const second = vi.fn();
    const stop = onFileIntent(first);
    onFileIntent(second);
    expect(first).toHaveBeenCalledWith(intent);
    expect(second).not.toHaveBeenCalled();
    stop();
    const third = vi.fn();
    onFileIntent(third);
    expect(third).not.toHaveBeenCalled();
  });

  it("raises the start-up file at once when a consumer is already listening", async () => {
    const { bridgeFileIntent, onFileIntent } = await freshBridges();
    const consumer = vi.fn();
    onFileIntent(consumer);
    host.pendingFile = intent;
    bridgeFileIntent();
    await settle();
    expect(consumer).toHaveBeenCalledTimes(1);
    expect(raised).toEqual([["file-intent", intent]]);
  });

  it("passes on later hand-overs that carry a path and drops the rest", async () => {
    const { bridgeFileIntent } = await freshBridges();
    bridgeFileIntent();
    await settle();
    host.emit("desktop:file-intent", { path: "", name: "x", action: "ask" });
    host.emit("desktop:file-intent", null);
    host.emit("desktop:file-intent", { name: "sin-ruta" });
    host.emit("desktop:file-intent", {
      path: "/home/ana/nota.txt",
      name: "nota.txt",
      action: "explain",
    });
    expect(raised).toEqual([
      ["file-intent", { path: "/home/ana/nota.txt", name: "nota.txt", action: "explain" }],
    ]);
  });
});

describe("drag and drop on the main window", () => {
  it("reports hovering and turns each dropped path, in order, into an attach intent", async () => {
    const { bridgeDragDrop } = await freshBridges();
    bridgeDragDrop();
    await settle();
    host.drag("main", "enter", ["/tmp/a.txt"]);
    host.drag("main", "over", ["/tmp/a.txt"]);
    host.drag("main", "leave");
    host.drag("main", "drop", ["C:\\Users\\ana\\foto.png", "/home/ana/", "C:\\x\\"]);
    expect(raised).toEqual([
      ["orb-drag-over", { over: true }],
      ["orb-drag-over", { over: true }],
      ["orb-drag-over", { over: false }],
      ["orb-drag-over", { over: false }],
      ["file-intent", { path: "C:\\Users\\ana\\foto.png", name: "foto.png", action: "attach" }],
      ["file-intent", { path: "/home/ana/", name: "archivo", action: "attach" }],
      ["file-intent", { path: "C:\\x\\", name: "archivo", action: "attach" }],
    ]);
  });
});
