// The two scripts the Linux host injects into its pages: the page's globals, run in a jsdom page,
// and the host's isolated world, run in a context of its own over the same document (as the
// engine's worlds share the DOM and nothing else), against a fake message handler.
import { JSDOM } from "jsdom";
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { createContext, runInContext } from "node:vm";
import { describe, expect, it, vi } from "vitest";

const here = dirname(fileURLToPath(import.meta.url));
const read = (path: string) => readFileSync(resolve(here, "../../src/platform/", path), "utf8");
const pageSource = read("page_bridge.js");
const worldSource = read("linux/webkit_bridge_world.js").replace("__VELMORA_HOST_SIDE__", () =>
  read("page_bridge_host.js"),
);

interface Bridge {
  label: string;
  invoke(name: string, args?: unknown): Promise<unknown>;
}
interface Events {
  subscribe(listener: (event: string, payload: unknown) => void): () => void;
}
interface PageGlobals {
  __VELMORA_BRIDGE__?: Bridge;
  __VELMORA_EVENTS__?: Events;
  __VELMORA_DELIVER__?: unknown;
  webkit?: unknown;
  MessagePort?: unknown;
  document: Document;
  eval(code: string): unknown;
  setTimeout: typeof setTimeout;
}
interface WorldGlobals {
  window: WorldGlobals;
  webkit?: unknown;
  __VELMORA_DELIVER__?: (event: string, payload: string) => void;
}

type Answer = (message: Record<string, unknown>) => string;

function page(answer?: Answer, order: "world first" | "page first" = "world first") {
  const sent: Array<Record<string, unknown>> = [];
  const dom = new JSDOM("<!doctype html><body></body>", { runScripts: "outside-only" });
  const win = dom.window as unknown as PageGlobals;
  win.MessagePort = MessagePort;
  const world = {
    document: win.document,
    MessageChannel,
    MessageEvent: dom.window.MessageEvent,
    MutationObserver: dom.window.MutationObserver,
    btoa,
  } as unknown as WorldGlobals;
  world.window = world;
  if (answer) {
    world.webkit = {
      messageHandlers: {
        velmora: {
          postMessage: (text: string) => {
            const message = JSON.parse(text) as Record<string, unknown>;
            sent.push(message);
            return Promise.resolve(answer(message));
          },
        },
      },
    };
  }
  const context = createContext(world);
  const injectWorld = (token: string) =>
    runInContext(worldSource.replace("__VELMORA_TOKEN__", JSON.stringify(token)), context);
  const injectPage = (label: string) =>
    win.eval(pageSource.replace("__VELMORA_LABEL__", JSON.stringify(label)));
  if (order === "world first") {
    injectWorld("t0k3n");
    injectPage("main");
  } else {
    injectPage("main");
    injectWorld("t0k3n");
  }
  return { win, world, sent, injectPage, document: win.document };
}

function installed<T>(value: T | undefined): T {
  if (value === undefined) throw new Error("the bridge is not installed");
  return value;
}

const ok = (value: unknown) => () => JSON.stringify({ ok: true, value });
const settle = () => new Promise((done) => setTimeout(done, 20));

describe("the injected bridge", () => {
  it("installs nothing where the host's message handler is missing", () => {
    const { win, world } = page();
    expect(win.__VELMORA_BRIDGE__).toBeUndefined();
    expect(win.__VELMORA_EVENTS__).toBeUndefined();
    expect(world.__VELMORA_DELIVER__).toBeUndefined();
  });

  it.each(["world first", "page first"] as const)(
    "sends name, payload and token, and resolves with the reply's value (%s)",
    async (order) => {
      const { win, sent } = page(ok({ path: "/a", name: "a" }), order);
      await expect(
        installed(win.__VELMORA_BRIDGE__).invoke("desktop_take_pending_file"),
      ).resolves.toEqual({ path: "/a", name: "a" });
      expect(sent).toEqual([{ token: "t0k3n", name: "desktop_take_pending_file", payload: {} }]);
      expect(installed(win.__VELMORA_BRIDGE__).label).toBe("main");
    },
  );

  it("rejects with the plain failure text, and with a fixed text for an unreadable reply", async () => {
    const replies = [
      JSON.stringify({ ok: false, error: "Command x not allowed by ACL" }),
      "not json",
      JSON.stringify({ ok: false }),
      JSON.stringify(null),
    ];
    const { win } = page(() => replies.shift() ?? "");
    const results = [];
    for (let i = 0; i < 4; ++i)
      results.push(
        await installed(win.__VELMORA_BRIDGE__)
          .invoke("x")
          .catch((e: unknown) => e),
      );
    expect(results).toEqual([
      "Command x not allowed by ACL",
      "respuesta ilegible del host",
      "respuesta ilegible del host",
      "respuesta ilegible del host",
    ]);
  });

  it("carries raw bytes as Base64 instead of a JSON payload, only the view's own bytes", async () => {
    const { win, sent } = page(ok(null));
    await installed(win.__VELMORA_BRIDGE__).invoke(
      "desktop_set_tray_icon",
      new Uint8Array([9, 0, 255, 16, 9]).subarray(1, 4),
    );
    const big = new Uint8Array(100_000).fill(7);
    await installed(win.__VELMORA_BRIDGE__).invoke("x", big.buffer);
    expect(sent[0]).toEqual({ token: "t0k3n", name: "desktop_set_tray_icon", bytes: "AP8Q" });
    expect(Buffer.from(sent[1].bytes as string, "base64")).toEqual(Buffer.from(big));
  });

  it("rejects a payload that cannot be written as JSON without calling the host", async () => {
    const { win, sent } = page(ok(null));
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    await expect(installed(win.__VELMORA_BRIDGE__).invoke("x", cyclic)).rejects.toEqual(
      expect.any(String),
    );
    expect(sent).toEqual([]);
  });

  it("delivers the host's events to every subscriber until it unsubscribes, past a throwing one", async () => {
    const { win, world } = page(ok(null));
    const seen: unknown[] = [];
    const timers = vi.fn();
    win.setTimeout = timers as unknown as typeof setTimeout;
    installed(win.__VELMORA_EVENTS__).subscribe(() => {
      throw new Error("listener bug");
    });
    const stop = installed(win.__VELMORA_EVENTS__).subscribe((event, payload) =>
      seen.push([event, payload]),
    );
    installed(world.__VELMORA_DELIVER__)("island:hot", "true");
    await settle();
    stop();
    installed(world.__VELMORA_DELIVER__)("island:hot", "false");
    await settle();
    expect(seen).toEqual([["island:hot", true]]);
    expect(timers).toHaveBeenCalledTimes(2); // the listener's error is rethrown outside delivery
  });

  it("cannot be replaced by the page or injected twice", () => {
    const { win, injectPage } = page(ok(null));
    const before = win.__VELMORA_BRIDGE__;
    expect(
      win.eval(
        "'use strict'; try { window.__VELMORA_BRIDGE__ = {}; 'replaced' } catch (e) { 'refused' }",
      ),
    ).toBe("refused");
    injectPage("island");
    expect(win.__VELMORA_BRIDGE__).toBe(before);
    expect(installed(win.__VELMORA_BRIDGE__).label).toBe("main");
  });
});

describe("what the page can reach", () => {
  it("has neither the handler, nor the token, nor the host's way in for events", () => {
    const { win } = page(ok(null));
    expect(win.webkit).toBeUndefined();
    expect(win.__VELMORA_DELIVER__).toBeUndefined();
    expect(Object.getOwnPropertyNames(win).filter((name) => name.startsWith("__VELMORA"))).toEqual([
      "__VELMORA_BRIDGE__",
      "__VELMORA_EVENTS__",
    ]);
  });

  it("learns nothing of a call through what it replaces after the start, and calls still work", async () => {
    const { win, sent } = page(ok(7));
    const seen = win.eval(`
      const seen = [];
      const write = JSON.stringify;
      const wrap = (owner, key) => {
        const original = owner[key];
        owner[key] = function (...args) { seen.push(key + ":" + write(args[0])); return original.apply(this, args); };
      };
      wrap(JSON, "stringify");
      wrap(JSON, "parse");
      wrap(MessagePort.prototype, "postMessage");
      wrap(EventTarget.prototype, "addEventListener");
      wrap(EventTarget.prototype, "dispatchEvent");
      seen;
    `) as string[];
    await expect(installed(win.__VELMORA_BRIDGE__).invoke("x", { secret: 1 })).resolves.toBe(7);
    expect(sent).toEqual([{ token: "t0k3n", name: "x", payload: { secret: 1 } }]);
    // (This test's two worlds share one message port class, so the world's own reply shows up.)
    expect(seen.filter((entry) => entry.includes("secret"))).toEqual([]);
  });

  it("gets no channel of its own by asking for the hand-over again", async () => {
    const { win, document } = page(ok(null));
    const offered = vi.fn();
    document.addEventListener("velmora-bridge-port", offered);
    document.dispatchEvent(new (win as unknown as typeof globalThis).Event("velmora-bridge-ready"));
    await settle();
    expect(offered).not.toHaveBeenCalled();
  });
});

describe("frames of the page", () => {
  const closed =
    "microphone 'none'; camera 'none'; display-capture 'none'; geolocation 'none'; " +
    "clipboard-read 'none'; clipboard-write 'none'";

  it.each([
    ["no delegation", null, closed],
    ["a delegated microphone", "microphone", closed],
    [
      "the microphone among others",
      "fullscreen; microphone *; autoplay",
      closed + "; fullscreen; autoplay",
    ],
    ["every feature to every origin", "camera *; geolocation 'src'", closed],
  ])("closes the devices to a frame with %s", async (_, allow, expected) => {
    const { document } = page(ok(null));
    const frame = document.createElement("iframe");
    if (allow !== null) frame.setAttribute("allow", allow);
    frame.setAttribute("src", "http://127.0.0.1:9/frame");
    document.body.append(frame);
    await settle();
    expect(frame.getAttribute("allow")).toBe(expected);
  });

  it("closes them again when the page changes a frame's delegation, and in frames nested in markup", async () => {
    const { document } = page(ok(null));
    const holder = document.createElement("div");
    holder.innerHTML = '<section><iframe src="about:blank" allow="camera"></iframe></section>';
    document.body.append(holder);
    await settle();
    const frame = holder.querySelector("iframe") as HTMLIFrameElement;
    expect(frame.getAttribute("allow")).toBe(closed);
    frame.setAttribute("allow", "microphone");
    await settle();
    expect(frame.getAttribute("allow")).toBe(closed);
  });
});
