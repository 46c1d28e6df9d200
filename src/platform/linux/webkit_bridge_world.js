// Injected by the host at document start into its own isolated script world, in the top frame of
// its own pages only. The host's message handler exists in this world alone, so no page script and
// no other frame can reach it, and the call token never leaves this closure. The page's globals
// (platform/page_bridge.js) talk to this world over one private message port, handed over before any page
// script runs. The host substitutes this process's call token (a JSON literal) and the shared host
// side (platform/page_bridge_host.js) before injecting it.
(() => {
  "use strict";
  const token = __VELMORA_TOKEN__;
  const handler =
    window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmora;
  if (!handler || window.__VELMORA_DELIVER__) return;

  // eslint-disable-next-line @typescript-eslint/no-unused-expressions -- the host splices the shared host side in here
  __VELMORA_HOST_SIDE__;
  const deliver = connectBridgeHost(token, (message) =>
    handler.postMessage(JSON.stringify(message)),
  );

  // The host's way in for events. It lives in this world, where no page script can call it.
  Object.defineProperty(window, "__VELMORA_DELIVER__", {
    value: deliver,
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
