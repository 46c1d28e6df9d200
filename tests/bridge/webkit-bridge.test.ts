// The two scripts the Linux host injects into its pages: the page's globals, run in a jsdom page,
// and the host's isolated world, run in a context of its own over the same document (as the
// engine's worlds share the DOM and nothing else), against a fake message handler.
import { JSDOM, VirtualConsole } from "jsdom";
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { createContext, runInContext } from "node:vm";
import { describe, expect, it } from "vitest";
import { catchEverything, type Caught } from "./hostilePage";

const here = dirname(fileURLToPath(import.meta.url));
const read = (path: string) => readFileSync(resolve(here, "../../src/platform/", path), "utf8");
const pageSource = read("page_bridge.js");
const worldSource = read("linux/webkit_bridge_world.js").replace("__VELMORA_HOST_SIDE__", () =>
  read("page_bridge_host.js"),
);

interface Bridge {
  label: string;
  invoke(name: string, args?: unknown): Promise<unknown>;
  navigate?(address: string): void;
}
interface Events {
  subscribe(listener: (event: string, payload: unknown) => void): () => void;
}
interface PageGlobals {
  __VELMORA_BRIDGE__?: Bridge;
  __VELMORA_EVENTS__?: Events;
  __VELMORA_DELIVER__?: unknown;
  webkit?: unknown;
  document: Document;
  eval(code: string): unknown;
  setTimeout: typeof setTimeout;
}
interface WorldGlobals {
  window: WorldGlobals;
  webkit?: unknown;
  __VELMORA_DELIVER__?: (event: string, payload: string) => void;
}

type Answer = (message: Record<string, unknown>) => string | Promise<string>;

function page(
  answer?: Answer,
  order: "world first" | "page first" = "world first",
  media?: new () => unknown,
) {
  const sent: Array<Record<string, unknown>> = [];
  // jsdom loads no documents; that it says so on each navigation is no news to these tests.
  const quiet = new VirtualConsole();
  quiet.sendTo(console, { omitJSDOMErrors: true });
  const dom = new JSDOM("<!doctype html><body></body>", {
    runScripts: "outside-only",
    url: "https://app.test/index.html",
    virtualConsole: quiet,
  });
  const win = dom.window as unknown as PageGlobals;
  if (media) (win as unknown as { MediaDevices: unknown }).MediaDevices = media;
  // The DOM is shared, the JavaScript built-ins are the world's own.
  const world = {
    document: win.document,
    EventTarget: dom.window.EventTarget,
    Event: dom.window.Event,
    CustomEvent: dom.window.CustomEvent,
    MutationObserver: dom.window.MutationObserver,
    URL: dom.window.URL,
    URLSearchParams: dom.window.URLSearchParams,
    FormData: dom.window.FormData,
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

// document.open() as the engines run it: jsdom empties the document but keeps its listeners, which
// the engines erase, the document's and its window's, in every world.
const jsdomImpl = (
  createRequire(import.meta.url)("jsdom/lib/jsdom/living/generated/utils.js") as {
    implSymbol: symbol;
  }
).implSymbol;
function reopen(win: PageGlobals, html: string) {
  const doc = win.document;
  doc.open();
  for (const target of [doc, win])
    (target as unknown as Record<symbol, { _eventListeners: object }>)[jsdomImpl]._eventListeners =
      Object.create(null) as object;
  doc.write(html);
  doc.close();
}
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
      expect(sent).toEqual([
        { token: "t0k3n", id: 1, name: "desktop_take_pending_file", payload: {} },
      ]);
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
    expect(sent[0]).toEqual({
      token: "t0k3n",
      id: 1,
      name: "desktop_set_tray_icon",
      bytes: "AP8Q",
    });
    expect(Buffer.from(sent[1].bytes as string, "base64")).toEqual(Buffer.from(big));
  });

  it("rejects, never throws, with a Spanish text for arguments it cannot send, calling no host", async () => {
    const { win, sent } = page(ok(null));
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    const buffer = new ArrayBuffer(8);
    const view = new Uint8Array(buffer);
    structuredClone(buffer, { transfer: [buffer] });
    const bridge = installed(win.__VELMORA_BRIDGE__);
    const failures = [];
    for (const args of [cyclic, view, buffer, { big: 10n }]) {
      let outcome: Promise<unknown> | undefined;
      expect(() => (outcome = bridge.invoke("x", args))).not.toThrow();
      failures.push(await outcome?.catch((e: unknown) => e));
    }
    expect(failures).toEqual([
      "los argumentos no se pueden enviar al programa",
      "los datos ya no se pueden leer (el búfer se transfirió o se liberó)",
      "los datos ya no se pueden leer (el búfer se transfirió o se liberó)",
      "los argumentos no se pueden enviar al programa",
    ]);
    expect(sent).toEqual([]);
  });

  it("delivers the host's events to every subscriber until it unsubscribes, past a throwing one", async () => {
    const { win, world } = page(ok(null));
    const seen: unknown[] = [];
    const thrown: string[] = [];
    (win as unknown as Window).addEventListener("error", (event) => {
      thrown.push((event.error as Error).message);
      event.preventDefault();
    });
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
    // The listener's error is thrown again outside delivery, where the page's error handlers see it.
    expect(thrown).toEqual(["listener bug", "listener bug"]);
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

describe("a document opened again", () => {
  it("refuses a call at once until the bridge listens again, then answers calls and events", async () => {
    const { win, world, sent } = page(ok("sí"));
    const bridge = installed(win.__VELMORA_BRIDGE__);
    const seen: unknown[] = [];
    installed(win.__VELMORA_EVENTS__).subscribe((event, payload) => seen.push([event, payload]));
    reopen(win, "<p>otra</p>");
    await expect(bridge.invoke("x")).rejects.toBe(
      "el programa no escucha esta página: se volvió a abrir el documento",
    );
    await settle();
    await expect(bridge.invoke("y")).resolves.toBe("sí");
    installed(world.__VELMORA_DELIVER__)("island:hot", "1");
    await settle();
    expect(seen).toEqual([["island:hot", 1]]);
    expect(sent.map((message) => message.name)).toEqual(["y"]);
  });

  it("answers a call sent before the page opened its document again", async () => {
    let release: (reply: string) => void = () => {};
    const { win } = page(() => new Promise<string>((done) => (release = done)));
    const answer = installed(win.__VELMORA_BRIDGE__).invoke("x");
    reopen(win, "<p>otra</p>");
    await settle();
    release(JSON.stringify({ ok: true, value: 3 }));
    await expect(answer).resolves.toBe(3);
  });
});

describe("navigations of our own page", () => {
  it("reports to the host with the token each load its own links, forms and bridge start", async () => {
    const { win, sent, document } = page(ok(null));
    // jsdom loads nothing; each default action is stopped after the host's side has heard it.
    document.addEventListener("click", (event) => event.preventDefault());
    document.addEventListener("submit", (event) => event.preventDefault());
    document.body.innerHTML = `
      <a id="own" href="/otra.html?x=1#f"><span id="inside">ir</span></a>
      <a id="top" href="/arriba.html" target="_top">ir</a>
      <a id="pop" href="/fuera.html" target="_blank">ir</a>
      <a id="named" href="/nombrada.html" target="otra">ir</a>
      <a id="save" href="/archivo.md" download>ir</a>
      <form id="get" action="/buscar"><input name="q" value="a b"></form>
      <form id="post" action="/enviar" method="post"><input name="q" value="1"></form>
      <form id="elsewhere" action="/buscar" target="_blank"></form>`;
    const byId = (id: string) => document.getElementById(id) as HTMLElement;
    for (const id of ["inside", "top", "pop", "named", "save"]) byId(id).click();
    for (const id of ["get", "post", "elsewhere"]) (byId(id) as HTMLFormElement).requestSubmit();
    try {
      installed(win.__VELMORA_BRIDGE__).navigate?.("/puente.html");
    } catch {
      // jsdom implements no navigation; the report went before it
    }
    await settle();
    expect(sent).toEqual([
      { token: "t0k3n", navigate: "https://app.test/otra.html?x=1#f" },
      { token: "t0k3n", navigate: "https://app.test/arriba.html" },
      { token: "t0k3n", navigate: "https://app.test/buscar?q=a+b" },
      { token: "t0k3n", navigate: "https://app.test/enviar" },
      { token: "t0k3n", id: 1, navigate: "https://app.test/puente.html" },
    ]);
  });
});

describe("a raw call with a malformed field", () => {
  it.each([
    ["a name that is not a string", { id: 5, name: 7, json: "{}" }],
    ["no name", { id: 5, json: "{}" }],
    ["a JSON text that is not a string", { id: 5, name: "x", json: {} }],
    ["no JSON text or bytes", { id: 5, name: "x" }],
    ["bytes that are not a string", { id: 5, name: "x", bytes: [1, 2] }],
    ["both bytes and a JSON text", { id: 5, name: "x", bytes: "AQI=", json: "{}" }],
    ["a capture that is not audio", { id: 5, capture: "video" }],
    ["a capture with a name", { id: 5, capture: "audio", name: "x", json: "{}" }],
    ["a navigation that is not a string", { id: 5, navigate: 7 }],
  ])("gets an error reply for %s, and the host hears nothing", async (_, request) => {
    const { win, sent } = page(ok(null));
    const replies: string[] = [];
    win.document.addEventListener("velmora-bridge-reply", (event) =>
      replies.push((event as CustomEvent<string>).detail),
    );
    win.document.dispatchEvent(
      new (win as unknown as { CustomEvent: typeof CustomEvent }).CustomEvent(
        "velmora-bridge-call",
        {
          detail: JSON.stringify(request),
        },
      ),
    );
    await settle();
    expect(replies.map((reply) => JSON.parse(reply) as unknown)).toEqual([
      {
        id: 5,
        reply: JSON.stringify({ ok: false, error: "la llamada al programa está mal formada" }),
      },
    ]);
    expect(sent).toEqual([]);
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

  it("catches no object that reaches the host, whatever it replaces, and calls still work", async () => {
    const { win, sent } = page(ok(7));
    const caught = win.eval(catchEverything) as Caught;
    const bridge = installed(win.__VELMORA_BRIDGE__);
    await expect(bridge.invoke("x", { secret: 1 })).resolves.toBe(7);
    await expect(bridge.invoke("y", new Uint8Array([1, 2]))).resolves.toBe(7);
    expect(sent).toEqual([
      { token: "t0k3n", id: 1, name: "x", payload: { secret: 1 } },
      { token: "t0k3n", id: 2, name: "y", bytes: "AQI=" },
    ]);
    expect(
      caught.texts.filter((text) => text.includes("t0k3n") || text.includes("secret")),
    ).toEqual([]);
    const Port = (win as unknown as { MessagePort?: unknown }).MessagePort;
    expect(
      caught.objects.filter((value) => value instanceof MessagePort || value === Port),
    ).toEqual([]);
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

  it("closes them in shadow roots, past a namespaced allow, and inside a frame filled in one task", async () => {
    const { document } = page(ok(null));
    const frame = (allow: string) => {
      const made = document.createElement("iframe");
      made.setAttribute("allow", allow);
      return made;
    };
    const open = document.createElement("div");
    document.body.append(open);
    const inOpen = frame("microphone *");
    open.attachShadow({ mode: "open" }).append(inOpen);
    const closedHost = document.createElement("div");
    const inClosed = frame("microphone *");
    closedHost.attachShadow({ mode: "closed" }).append(inClosed);
    document.body.append(closedHost);
    // A second allow in another namespace, which the engine ignores, written as the guard would.
    const namespaced = frame("microphone *");
    namespaced.setAttributeNS("urn:x", "allow", closed);
    document.body.append(namespaced);
    const outer = frame("microphone *");
    document.body.append(outer);
    const inner = (outer.contentDocument as Document).createElement("iframe");
    inner.setAttribute("allow", "microphone *");
    (outer.contentDocument as Document).body.append(inner);
    await settle();
    for (const guarded of [inOpen, inClosed, namespaced, outer, inner])
      expect(guarded.getAttributeNS(null, "allow")).toBe(closed);
    expect(namespaced.getAttributeNS("urn:x", "allow")).toBe(closed);
  });
});

describe("the microphone", () => {
  // A stand-in for the engine's MediaDevices: records when it is asked, after what the host heard.
  function devices() {
    const order: string[] = [];
    class MediaDevices {
      getUserMedia(constraints: unknown) {
        order.push("asked " + JSON.stringify(constraints));
        return Promise.resolve("stream");
      }
    }
    return { order, MediaDevices };
  }

  it("announces an audio request to the host before the engine is asked, and nothing else", async () => {
    const { order, MediaDevices } = devices();
    const { win, sent } = page(
      (message) => {
        order.push("host heard " + JSON.stringify(message));
        return JSON.stringify({ ok: true, value: null });
      },
      "world first",
      MediaDevices,
    );
    const media = new (win as unknown as { MediaDevices: typeof MediaDevices }).MediaDevices();
    await expect(media.getUserMedia({ audio: true })).resolves.toBe("stream");
    await expect(media.getUserMedia({ audio: true, video: true })).resolves.toBe("stream");
    await expect(media.getUserMedia({ video: true })).resolves.toBe("stream");
    expect(order).toEqual([
      'host heard {"token":"t0k3n","id":1,"capture":"audio"}',
      'asked {"audio":true}',
      'asked {"audio":true,"video":true}',
      'asked {"video":true}',
    ]);
    expect(sent).toHaveLength(1);
  });

  it("still asks the engine when the host refuses the announcement, which then denies it", async () => {
    const { order, MediaDevices } = devices();
    const { win } = page(
      () => JSON.stringify({ ok: false, error: "Command  not allowed by ACL" }),
      "world first",
      MediaDevices,
    );
    const media = new (win as unknown as { MediaDevices: typeof MediaDevices }).MediaDevices();
    await expect(media.getUserMedia({ audio: true })).resolves.toBe("stream");
    expect(order).toEqual(['asked {"audio":true}']);
  });
});
