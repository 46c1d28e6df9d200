// Injected by the host at document start into its own isolated script world, in the top frame of
// its own pages only. The host's message handler exists in this world alone, so no page script and
// no other frame can reach it, and the call token never leaves this closure. The page's globals
// (platform/page_bridge.js) talk to this world over one private message port, handed over before any page
// script runs. The host substitutes this process's call token (a JSON literal) before injecting it.
(() => {
  "use strict";
  const token = __VELMORA_TOKEN__;
  const handler =
    window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmora;
  if (!handler || window.__VELMORA_DELIVER__) return;

  const toBase64 = (bytes) => {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  };

  let port = null;

  // One call from the page: its arguments as JSON text or as bytes. The envelope is written here,
  // with this world's own JSON, so nothing the page replaced ever sees the token.
  const call = ({ id, name, json, bytes }) => {
    const answer = (reply) => port.postMessage({ id, reply: String(reply) });
    let text;
    try {
      const message = { token, name: String(name) };
      if (Object.prototype.toString.call(bytes) === "[object Uint8Array]")
        message.bytes = toBase64(bytes);
      else message.payload = JSON.parse(json);
      text = JSON.stringify(message);
    } catch (error) {
      answer(
        JSON.stringify({
          ok: false,
          error: String(error && error.message ? error.message : error),
        }),
      );
      return;
    }
    Promise.resolve(handler.postMessage(text)).then(answer, () =>
      answer(JSON.stringify({ ok: false, error: "respuesta ilegible del host" })),
    );
  };

  // Offers the page side its end of the channel; true when it took it. The event is cancelable so
  // that taking it is the answer, in the same turn.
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
  // Whichever of the two scripts runs second completes the hand-over; the first "ready" is the page
  // side's, sent before any page script, so listening for it once is enough.
  if (!offer()) {
    document.addEventListener("velmora-bridge-ready", () => offer(), { once: true });
  }

  // The host's way in for events. It lives in this world, where no page script can call it.
  Object.defineProperty(window, "__VELMORA_DELIVER__", {
    value: (event, payload) => {
      if (port) port.postMessage({ event: String(event), payload: String(payload) });
    },
    enumerable: false,
    configurable: false,
    writable: false,
  });

  // No frame gets the microphone, the camera, the screen, the position or the clipboard through our
  // page: each iframe's delegation of them is closed before its document exists (a frame that was
  // already loading starts again under it), and what a frame is not given it cannot pass on to
  // frames of its own. Other delegations stay as the page wrote them.
  const closedFeatures = [
    "microphone",
    "camera",
    "display-capture",
    "geolocation",
    "clipboard-read",
    "clipboard-write",
  ];
  const closed = closedFeatures.map((feature) => feature + " 'none'").join("; ");
  const guard = (frame) => {
    const allow = frame.getAttribute("allow") || "";
    const others = allow
      .split(";")
      .map((directive) => directive.trim())
      .filter((directive) => directive && !closedFeatures.includes(directive.split(/\s+/)[0]));
    const wanted = [closed, ...others].join("; ");
    if (allow === wanted) return;
    frame.setAttribute("allow", wanted);
    for (const source of ["srcdoc", "src"]) {
      if (frame.hasAttribute(source)) {
        frame.setAttribute(source, frame.getAttribute(source));
        return;
      }
    }
  };
  const scan = (node) => {
    if (node.nodeType !== 1) return;
    if (node.localName === "iframe") guard(node);
    for (const frame of node.querySelectorAll("iframe")) guard(frame);
  };
  new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === "attributes") {
        if (record.target.localName === "iframe") guard(record.target);
      } else {
        record.addedNodes.forEach(scan);
      }
    }
  }).observe(document, { subtree: true, childList: true, attributeFilter: ["allow"] });
})();
