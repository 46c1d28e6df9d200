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

  // Every document our top page loads in its own place by a link or a form of its own is reported
  // to the host while the user's click or the submission is dispatched, before the engine starts
  // the load: the host replaces a window's page only with one that its own page or the program
  // asked for. Links and forms of a frame are in the frame's document and never heard here. Read
  // through this world's own view of the DOM, which no page script can change.
  const report = (address) =>
    handler.postMessage(JSON.stringify({ token, navigate: String(address) }));
  const replacesTop = (target) =>
    !target || target === "_self" || target === "_top" || target === "_parent";
  const onClick = (event) => {
    const path = event.composedPath();
    for (let i = 0; i < path.length; ++i) {
      const node = path[i];
      if (node.localName !== "a" && node.localName !== "area") continue;
      if (node.href && replacesTop(node.target) && !node.hasAttribute("download"))
        report(node.href);
      return;
    }
  };
  const onSubmit = (event) => {
    const form = event.target;
    const submitter = event.submitter;
    const target = (submitter && submitter.getAttribute("formtarget")) || form.target;
    if (!replacesTop(target)) return;
    const address = new URL((submitter && submitter.formAction) || form.action, document.baseURI);
    const method = (
      (submitter && submitter.getAttribute("formmethod")) ||
      form.method ||
      ""
    ).toLowerCase();
    if (method !== "post" && method !== "dialog")
      address.search = new URLSearchParams(new FormData(form, submitter || null)).toString();
    report(address.href);
  };
  // Added again when document.open() erased them (a second add of the same one does nothing).
  const listen = () => {
    document.addEventListener("click", onClick, true);
    document.addEventListener("submit", onSubmit, true);
  };
  listen();
  new MutationObserver(listen).observe(document, { childList: true });

  // The host's way in for events. It lives in this world, where no page script can call it.
  Object.defineProperty(window, "__VELMORA_DELIVER__", {
    value: deliver,
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
