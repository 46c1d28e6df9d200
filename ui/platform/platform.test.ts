import { afterEach, describe, expect, it, vi } from "vitest";
import {
  currentWindow,
  emitTo,
  invoke,
  isDesktopHost,
  listen,
  NO_HOST_TEXT,
  onDragDropEvent,
} from "./index";
import type { HostEventListener } from "./host";

function installHost() {
  const listeners = new Set<HostEventListener>();
  const calls: Array<[string, unknown]> = [];
  window.__VELMORA_BRIDGE__ = {
    label: "main",
    invoke: (name, args) => {
      calls.push([name, args]);
      return name === "fails" ? Promise.reject("texto de fallo") : Promise.resolve(null);
    },
  };
  window.__VELMORA_EVENTS__ = {
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return {
    calls,
    deliver: (event: string, payload: unknown) => listeners.forEach((l) => l(event, payload)),
  };
}

afterEach(() => {
  delete window.__VELMORA_BRIDGE__;
  delete window.__VELMORA_EVENTS__;
});

describe("outside the desktop host", () => {
  it("is not a host and every call fails with the no-host text", async () => {
    expect(isDesktopHost()).toBe(false);
    await expect(invoke("desktop_show_main")).rejects.toBe(NO_HOST_TEXT);
    await expect(listen("x", () => {})).rejects.toBe(NO_HOST_TEXT);
  });
});

describe("inside the desktop host", () => {
  it("passes calls through with an empty object by default and rejects with the plain text", async () => {
    const host = installHost();
    expect(isDesktopHost()).toBe(true);
    await invoke("desktop_show_main");
    await emitTo("island", "island:state", { a: 1 });
    expect(host.calls).toEqual([
      ["desktop_show_main", {}],
      ["shell.event.emit_to", { target: "island", event: "island:state", payload: { a: 1 } }],
    ]);
    await expect(invoke("fails")).rejects.toBe("texto de fallo");
  });

  it("hands each listener only its own event name until it stops listening", async () => {
    const host = installHost();
    const handler = vi.fn();
    const stop = await listen("stage:closed", handler);
    host.deliver("island:hot", true);
    host.deliver("stage:closed", null);
    stop();
    host.deliver("stage:closed", null);
    expect(handler).toHaveBeenCalledTimes(1);
    expect(handler).toHaveBeenCalledWith({ event: "stage:closed", payload: null });
  });

  it("turns the web view's drag events into typed ones and survives malformed payloads", async () => {
    const host = installHost();
    const seen: unknown[] = [];
    await onDragDropEvent((e) => seen.push(e));
    host.deliver("shell:drag-drop", { paths: ["/home/u/a.pdf", 3], position: { x: 5, y: 6 } });
    host.deliver("shell:drag-leave", null);
    host.deliver("desktop:hotkey-mic", null);
    expect(seen).toEqual([
      { type: "drop", paths: ["/home/u/a.pdf"], position: { x: 5, y: 6 } },
      { type: "leave", paths: [], position: { x: 0, y: 0 } },
    ]);
  });

  it.each(["__proto__", "constructor", "toString", "hasOwnProperty", "valueOf", ""])(
    "passes an event named %j by every drag listener without a throw or a drag",
    async (name) => {
      const host = installHost();
      const seen: unknown[] = [];
      await onDragDropEvent((e) => seen.push(e));
      expect(() => host.deliver(name, { paths: ["/etc/passwd"] })).not.toThrow();
      expect(seen).toEqual([]);
    },
  );

  it("hands the window's moves and resizes apart, whole numbers, with malformed payloads as 0", async () => {
    const host = installHost();
    const win = currentWindow();
    const moves: unknown[] = [];
    const sizes: unknown[] = [];
    await win?.onMoved((p) => moves.push(p));
    const stop = await win?.onResized((s) => sizes.push(s));
    host.deliver("shell:window-moved", { x: 340, y: -60 });
    host.deliver("shell:window-resized", { width: 500.4, height: 700 });
    host.deliver("shell:window-moved", "no");
    stop?.();
    host.deliver("shell:window-resized", { width: 1, height: 1 });
    expect(moves).toEqual([
      { x: 340, y: -60 },
      { x: 0, y: 0 },
    ]);
    expect(sizes).toEqual([{ width: 500, height: 700 }]);
  });
});
