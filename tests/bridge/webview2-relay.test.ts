// The two scripts the Windows host adds to every document of its web views: its relay and the
// shared page bridge, run in a jsdom page against a fake `chrome.webview`. WebView2 gives document
// scripts to every frame and every origin, so the relay itself must keep the bridge to our own top
// frame.
import { JSDOM } from "jsdom";
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { catchEverything, type Caught } from "./hostilePage";

const here = dirname(fileURLToPath(import.meta.url));
const read = (path: string) => readFileSync(resolve(here, "../../src/platform/", path), "utf8");
const relaySource = read("windows/webview2_bridge_relay.js").replace("__VELMORA_HOST_SIDE__", () =>
  read("page_bridge_host.js"),
);
const pageSource = read("page_bridge.js");
const origin = "http://velmora.localhost";

interface Bridge {
  label: string;
  invoke(name: string, args?: unknown): Promise<unknown>;
}
interface Events {
  subscribe(listener: (event: string, payload: unknown) => void): () => void;
}
interface Scripted {
  __VELMORA_BRIDGE__?: Bridge;
  __VELMORA_EVENTS__?: Events;
  eval(code: string): unknown;
}

// What the host's side of WebView2 sees and does: the strings posted, and messages sent back.
function fakeWebView(win: Window) {
  const posted: Array<Record<string, unknown>> = [];
  // The additional objects of each message posted with them, by the message's place in `posted`.
  const objects = new Map<number, unknown>();
  const listeners: Array<(event: { data: unknown }) => void> = [];
  const webview = {
    postMessage: (text: string) => posted.push(JSON.parse(text) as Record<string, unknown>),
    postMessageWithAdditionalObjects: (text: string, additional: unknown) => {
      objects.set(posted.length, additional);
      posted.push(JSON.parse(text) as Record<string, unknown>);
    },
    addEventListener: (type: string, listener: (event: { data: unknown }) => void) => {
      if (type === "message") listeners.push(listener);
    },
  };
  // jsdom has no message channels of its own; Node's stand in, as in the Linux bridge's test.
  Object.assign(win, { chrome: { webview }, MessagePort, MessageChannel });
  const send = (data: unknown) => listeners.forEach((listener) => listener({ data }));
  return { posted, objects, send };
}

function inject(win: Scripted, token = "t0k3n", label = "main") {
  win.eval(
    relaySource
      .replace("__VELMORA_TOKEN__", JSON.stringify(token))
      .replace("__VELMORA_ORIGIN__", JSON.stringify(origin)),
  );
  win.eval(pageSource.replace("__VELMORA_LABEL__", JSON.stringify(label)));
}

function page(url = `${origin}/index.html`) {
  const dom = new JSDOM("<!doctype html><body></body>", { url, runScripts: "outside-only" });
  const win = dom.window as unknown as Scripted & Window;
  const host = fakeWebView(win);
  inject(win);
  return { win, ...host };
}

const settle = () => new Promise((done) => setTimeout(done, 20));

describe("the Windows relay", () => {
  it("carries a call with the token and its id, and resolves with the host's reply", async () => {
    const { win, posted, send } = page();
    const bridge = win.__VELMORA_BRIDGE__;
    if (!bridge) throw new Error("the bridge is not installed");
    expect(bridge.label).toBe("main");
    const answer = bridge.invoke("desktop_take_pending_file", { a: 1 });
    await settle();
    expect(posted).toEqual([
      { token: "t0k3n", id: 1, name: "desktop_take_pending_file", payload: { a: 1 } },
    ]);
    send({ id: 1, reply: JSON.stringify({ ok: false, error: "Command x not allowed by ACL" }) });
    await expect(answer).rejects.toBe("Command x not allowed by ACL");
  });

  it("hands the host's events to the page's listeners", async () => {
    const { win, send } = page();
    const heard: Array<[string, unknown]> = [];
    win.__VELMORA_EVENTS__?.subscribe((event, payload) => heard.push([event, payload]));
    send({ event: "desktop:file-intent", payload: JSON.stringify({ path: "C:\\a.txt" }) });
    await settle();
    expect(heard).toEqual([["desktop:file-intent", { path: "C:\\a.txt" }]]);
  });

  it.each([
    ["another origin", "https://example.com/"],
    ["a look-alike host", "http://velmora.localhost.example.com/"],
  ])("gives a page of %s no bridge", async (_what, url) => {
    const { win, posted } = page(url);
    await settle();
    expect(win.__VELMORA_BRIDGE__).toBeUndefined();
    expect(win.__VELMORA_EVENTS__).toBeUndefined();
    expect(posted).toEqual([]);
  });

  it("gives a frame no bridge, even one of our own origin", async () => {
    const dom = new JSDOM(`<!doctype html><iframe src="${origin}/frame.html"></iframe>`, {
      url: `${origin}/index.html`,
      runScripts: "outside-only",
    });
    const frame = dom.window.document.querySelector("iframe")?.contentWindow as unknown as
      (Scripted & Window) | undefined;
    if (!frame) throw new Error("no frame");
    const { posted } = fakeWebView(frame);
    inject(frame);
    await settle();
    expect(frame.__VELMORA_BRIDGE__).toBeUndefined();
    expect(posted).toEqual([]);
  });
});

describe("what a page of ours can catch of the relay", () => {
  it("holds no token, port or handle, whatever it replaces, while calls, drags and events go on", async () => {
    const { win, posted, send } = page();
    const caught = win.eval(catchEverything) as Caught;
    const bridge = win.__VELMORA_BRIDGE__;
    if (!bridge) throw new Error("the bridge is not installed");
    const answer = bridge.invoke("mesh_status", { a: 1 });
    send({ id: 1, reply: JSON.stringify({ ok: true, value: "hecho" }) });
    await expect(answer).resolves.toBe("hecho");
    drag(win, "dragenter", { x: 3, y: 4 });
    send({ event: "island:hot", payload: "true" });
    await settle();
    expect(posted).toEqual([
      { token: "t0k3n", id: 1, name: "mesh_status", payload: { a: 1 } },
      { token: "t0k3n", fileDrag: "enter", x: 3, y: 4 },
    ]);
    expect(caught.texts.filter((text) => text.includes("t0k3n"))).toEqual([]);
    expect(
      caught.objects.filter(
        (value) =>
          value instanceof MessagePort ||
          (typeof value === "object" && JSON.stringify(value)?.includes("t0k3n")),
      ),
    ).toEqual([]);
  });

  it("passes our top page's announcement of a microphone request on with the token", async () => {
    const dom = new JSDOM("<!doctype html><body></body>", {
      url: `${origin}/index.html`,
      runScripts: "outside-only",
    });
    const win = dom.window as unknown as Scripted & Window;
    const asked: string[] = [];
    class MediaDevices {
      getUserMedia() {
        asked.push("asked");
        return Promise.resolve("stream");
      }
    }
    Object.assign(win, { MediaDevices });
    const { posted, send } = fakeWebView(win);
    inject(win);
    const media = new (win as unknown as { MediaDevices: typeof MediaDevices }).MediaDevices();
    const stream = media.getUserMedia();
    const audio = (media.getUserMedia as (c: unknown) => Promise<unknown>)({ audio: true });
    await settle();
    expect(posted).toEqual([{ token: "t0k3n", id: 1, capture: "audio" }]);
    expect(asked).toEqual(["asked"]);
    send({ id: 1, reply: JSON.stringify({ ok: true, value: null }) });
    await expect(audio).resolves.toBe("stream");
    await expect(stream).resolves.toBe("stream");
    expect(asked).toEqual(["asked", "asked"]);
  });
});

interface Drag {
  types?: string[];
  x?: number;
  y?: number;
  files?: unknown;
  related?: EventTarget | null;
}

// An event of the page's own realm, as its listeners get them.
const eventIn = (win: Window, type: string, init?: EventInit) =>
  new (win as unknown as typeof globalThis).Event(type, init);

// jsdom has no drag events: a plain cancelable event with the fields the relay reads.
function drag(
  win: Window,
  type: string,
  { types = ["Files"], x = 0, y = 0, files, related = null }: Drag = {},
) {
  const event = eventIn(win, type, { bubbles: true, cancelable: true });
  Object.defineProperties(event, {
    dataTransfer: { value: { types, files: files ?? [] } },
    clientX: { value: x },
    clientY: { value: y },
    relatedTarget: { value: related },
  });
  (win.document.body ?? win).dispatchEvent(event);
  return event;
}

describe("the Windows relay's file drags", () => {
  it("reports a drag of outside files from its enter to the drop, with the page's Files", () => {
    const { win, posted, objects } = page();
    const files = [{ name: "a.txt" }, { name: "b.pdf" }];
    const heard: string[] = [];
    win.document.addEventListener("drop", () => heard.push("the page's drop"));
    drag(win, "dragenter", { x: 10, y: 20 });
    drag(win, "dragenter", { x: 11, y: 20 }); // the next element: the same drag
    const over = drag(win, "dragover", { x: 12, y: 21 });
    drag(win, "dragover", { x: 12, y: 21 }); // repeated while the pointer rests
    drag(win, "dragleave", { x: 12, y: 21, related: win.document.body });
    const dropped = drag(win, "drop", { x: 30, y: 40, files });
    expect(posted).toEqual([
      { token: "t0k3n", fileDrag: "enter", x: 10, y: 20 },
      { token: "t0k3n", fileDrag: "over", x: 12, y: 21 },
      { token: "t0k3n", fileDrag: "drop", x: 30, y: 40 },
    ]);
    expect(objects.get(2)).toBe(files);
    expect(over.defaultPrevented && dropped.defaultPrevented).toBe(true);
    expect(heard).toEqual(["the page's drop"]);
  });

  it("reports a leave of the page, and the drag back over it as a new one", () => {
    const { win, posted } = page();
    drag(win, "dragenter", { x: 1, y: 1 });
    drag(win, "dragleave", { x: 0, y: 1 });
    drag(win, "dragover", { x: 2, y: 2 });
    expect(posted.map((message) => message.fileDrag)).toEqual(["enter", "leave", "enter"]);
  });

  it("leaves drags of the page's own and drags without files to the page", () => {
    const { win, posted } = page();
    const element = win.document.createElement("div");
    win.document.body.append(element);
    element.dispatchEvent(eventIn(win, "dragstart", { bubbles: true }));
    drag(win, "dragenter");
    const over = drag(win, "dragover");
    drag(win, "drop", { files: [{ name: "a.png" }] });
    element.dispatchEvent(eventIn(win, "dragend", { bubbles: true }));
    drag(win, "dragenter", { types: ["text/plain", "text/uri-list"] });
    drag(win, "drop", { types: ["text/plain"] });
    expect(posted).toEqual([]);
    expect(over.defaultPrevented).toBe(false);
  });

  it.each([
    ["another origin", "https://example.com/"],
    ["a look-alike host", "http://velmora.localhost.example.com/"],
  ])("reports nothing from a page of %s", (_what, url) => {
    const { win, posted } = page(url);
    drag(win, "dragenter");
    drag(win, "drop", { files: [{ name: "a.txt" }] });
    expect(posted).toEqual([]);
  });

  it("reports nothing from a frame, even one of our own origin", () => {
    const dom = new JSDOM(`<!doctype html><iframe src="${origin}/frame.html"></iframe>`, {
      url: `${origin}/index.html`,
      runScripts: "outside-only",
    });
    const frame = dom.window.document.querySelector("iframe")?.contentWindow as unknown as
      (Scripted & Window) | undefined;
    if (!frame) throw new Error("no frame");
    const { posted } = fakeWebView(frame);
    inject(frame);
    drag(frame, "dragenter");
    drag(frame, "drop", { files: [{ name: "a.txt" }] });
    expect(posted).toEqual([]);
  });
});
