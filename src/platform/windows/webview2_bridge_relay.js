// Injected by the Windows host at document creation, before platform/page_bridge.js, into every
// document of its web views: WebView2 gives a document script to every frame, so this side checks
// for itself that it runs in the top frame of our own origin and otherwise does nothing, and the
// page's globals then never appear. It is the host's side of the page: it hands the page side one
// private message port and relays between that port and the web view's message channel, writing
// the call token into every call. WebView2 hands the host only the top frame's messages, with the
// sending document's address, which the host checks again. The host substitutes this process's
// call token and the app origin (JSON literals) before injecting it.
(() => {
  "use strict";
  const token = __VELMORA_TOKEN__;
  const origin = __VELMORA_ORIGIN__;
  const webview = window.chrome && window.chrome.webview;
  if (!webview || window !== window.top || window.location.origin !== origin) return;
  if (window.__VELMORA_RELAY__) return;
  Object.defineProperty(window, "__VELMORA_RELAY__", { value: true });

  // Taken now, before any page script can replace them.
  const post = webview.postMessage.bind(webview);
  const stringify = JSON.stringify;
  const parse = JSON.parse;

  const toBase64 = (bytes) => {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  };

  let port = null;

  // One call from the page: the envelope is written here, so nothing the page replaced sees the
  // token. The host answers with a message carrying the same id.
  const call = ({ id, name, json, bytes }) => {
    let text;
    try {
      const message = { token, id, name: String(name) };
      if (Object.prototype.toString.call(bytes) === "[object Uint8Array]")
        message.bytes = toBase64(bytes);
      else message.payload = parse(json);
      text = stringify(message);
    } catch (error) {
      const reason = String(error && error.message ? error.message : error);
      port.postMessage({ id, reply: stringify({ ok: false, error: reason }) });
      return;
    }
    post(text);
  };

  // Replies and events from the host, both as JSON objects: {"id", "reply"} or {"event", "payload"}.
  webview.addEventListener("message", ({ data }) => {
    if (!port || !data || typeof data !== "object") return;
    if (typeof data.event === "string") {
      port.postMessage({ event: data.event, payload: String(data.payload) });
    } else if (typeof data.id === "number" && typeof data.reply === "string") {
      port.postMessage({ id: data.id, reply: data.reply });
    }
  });

  // The same hand-over as on Linux: whichever script runs second completes it.
  const offer = () => {
    const channel = new MessageChannel();
    const taken = !document.dispatchEvent(
      new MessageEvent("velmora-bridge-port", { ports: [channel.port2], cancelable: true }),
    );
    if (taken) {
      port = channel.port1;
      port.onmessage = (event) => call(event.data);
    }
    return taken;
  };
  if (!offer()) {
    document.addEventListener("velmora-bridge-ready", () => offer(), { once: true });
  }
})();
