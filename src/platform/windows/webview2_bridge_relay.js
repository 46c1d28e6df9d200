// Injected by the Windows host at document creation, before platform/page_bridge.js, into every
// document of its web views: WebView2 gives a document script to every frame, so this side checks
// for itself that it runs in the top frame of our own origin and otherwise does nothing, and the
// page's globals then never appear. It relays between the shared host side and the web view's
// message channel. WebView2 hands the host only the top frame's messages, with the
// sending document's address, which the host checks again. The host substitutes this process's
// call token and the app origin (JSON literals) and the shared host side
// (platform/page_bridge_host.js) before injecting it.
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
  const waiting = new Map();

  // eslint-disable-next-line @typescript-eslint/no-unused-expressions -- the host splices the shared host side in here
  __VELMORA_HOST_SIDE__;
  // The host answers a call with a message carrying the call's id.
  const deliver = connectBridgeHost(
    token,
    (message, id) =>
      new Promise((resolve) => {
        waiting.set(id, resolve);
        post(stringify({ ...message, id }));
      }),
  );

  // Replies and events from the host, both as JSON objects: {"id", "reply"} or {"event", "payload"}.
  webview.addEventListener("message", ({ data }) => {
    if (!data || typeof data !== "object") return;
    if (typeof data.event === "string") {
      deliver(data.event, data.payload);
    } else if (
      typeof data.id === "number" &&
      typeof data.reply === "string" &&
      waiting.has(data.id)
    ) {
      const resolve = waiting.get(data.id);
      waiting.delete(data.id);
      resolve(data.reply);
    }
  });
})();
