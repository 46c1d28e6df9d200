// Injected by the host at document start into its own isolated script world, in the top frame of
// its own pages only. The host's message handler exists in this world alone, so no page script and
// no other frame can reach it, and the call token never leaves this closure. The page's globals
// (platform/page_bridge.js) talk to this world through events on the document, which the engine's
// worlds share, with string payloads. The host substitutes this process's call token (a JSON
// literal) and the shared host side (platform/page_bridge_host.js) before injecting it.
(() => {
  "use strict";
  const token = __VELMORA_TOKEN__;
  const handler =
    window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmora;
  if (!handler || window.__VELMORA_DELIVER__) return;

  // eslint-disable-next-line @typescript-eslint/no-unused-expressions -- the host splices the shared host side in here
  __VELMORA_HOST_SIDE__;
  const { deliver } = connectBridgeHost(token, (text) => handler.postMessage(text));

  // The host's way in for events. It lives in this world, where no page script can call it.
  Object.defineProperty(window, "__VELMORA_DELIVER__", {
    value: deliver,
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
