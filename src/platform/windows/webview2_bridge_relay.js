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

  // Taken now, before any page script can replace them. This relay runs in the page's own world,
  // so it reads events only through these, and writes the token only into text it builds itself.
  const apply = Reflect.apply;
  const getter = (owner, key) => Object.getOwnPropertyDescriptor(owner, key).get;
  const post = webview.postMessage.bind(webview);
  const postWithObjects =
    typeof webview.postMessageWithAdditionalObjects === "function"
      ? webview.postMessageWithAdditionalObjects.bind(webview)
      : null;
  const stringify = JSON.stringify;
  const tokenText = stringify(String(token));
  const intrinsic = {
    listen: EventTarget.prototype.addEventListener,
    messageData: getter(MessageEvent.prototype, "data"),
    indexOf: Array.prototype.indexOf,
  };
  const watch = (type, listener) => apply(intrinsic.listen, window, [type, listener, true]);

  // eslint-disable-next-line @typescript-eslint/no-unused-expressions -- the host splices the shared host side in here
  __VELMORA_HOST_SIDE__;
  // The host answers a call with a message carrying the call's id.
  const host = connectBridgeHost(token, (text) => {
    post(text);
  });

  // Replies and events from the host, both as JSON objects: {"id", "reply"} or {"event", "payload"}.
  webview.addEventListener("message", (event) => {
    let data;
    try {
      data = apply(intrinsic.messageData, event, []);
    } catch {
      data = event && event.data;
    }
    if (!data || typeof data !== "object") return;
    if (typeof data.event === "string") host.deliver(data.event, data.payload);
    else if (typeof data.id === "number" && typeof data.reply === "string")
      host.answer(data.id, data.reply);
  });

  // Files dragged from other programs. WebView2 takes drops into its own window, so the host hears
  // of them only from here: the drag's steps as reports of their own kind (never a call: no id, no
  // name), with the position in CSS pixels, and at the drop the page's Files, whose local paths
  // only the host can read. A drag that began in this page is left to its own HTML drag-and-drop,
  // and so is one without files. Each step is watched before the page's own handlers, which still
  // run; the drop is always let through to the page, and never opens the file in the view.
  let inPage = false;
  let reported = false;
  let last = "";
  // What a drag carries is the page's own to see; only the token is kept from it.
  const carriesFiles = (event) => {
    const types = event.dataTransfer && event.dataTransfer.types;
    return !inPage && !!types && apply(intrinsic.indexOf, types, ["Files"]) >= 0;
  };
  const coordinate = (value) => (typeof value === "number" && value === value ? value : 0);
  const report = (step, event, files) => {
    const message =
      '{"token":' +
      tokenText +
      ',"fileDrag":' +
      stringify(step) +
      ',"x":' +
      coordinate(event.clientX) +
      ',"y":' +
      coordinate(event.clientY) +
      "}";
    if (files && postWithObjects) postWithObjects(message, files);
    else post(message);
  };
  watch("dragstart", () => {
    inPage = true;
  });
  watch("dragend", () => {
    inPage = false;
  });
  const moving = (event) => {
    if (!carriesFiles(event)) return;
    // Without this the document refuses the drop and the view opens the file instead.
    event.preventDefault();
    // The document repeats its dragover while the pointer rests; the host hears of moves only.
    const at = coordinate(event.clientX) + "," + coordinate(event.clientY);
    if (reported && at === last) return;
    last = at;
    // Over the page again after a leave, or a first step that was missed: the drag starts anew.
    report(reported ? "over" : "enter", event);
    reported = true;
  };
  watch("dragenter", (event) => {
    if (!reported) moving(event);
    else if (carriesFiles(event)) event.preventDefault();
  });
  watch("dragover", moving);
  // Moving from one element to the next leaves the first with the next as the related target; a
  // leave with none left the page.
  watch("dragleave", (event) => {
    if (!reported || event.relatedTarget || !carriesFiles(event)) return;
    reported = false;
    report("leave", event);
  });
  watch("drop", (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    report("drop", event, event.dataTransfer.files);
    reported = false;
  });
})();
