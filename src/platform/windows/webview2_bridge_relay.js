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

  // Each document of ours the page loads in its own place by a link or a form of its own is
  // reported to the host while its click or submission is dispatched, before the runtime starts
  // the load: the host lets a window's page be replaced only by what its own page or the program
  // asked for. A frame's links and forms are in the frame's document, where this relay does
  // nothing. Read through what was taken now, so a page script cannot change what is reported.
  // Where an engine lacks one, its use throws, and that link or form is not reported.
  const anyGetter = (owner, key) => (Object.getOwnPropertyDescriptor(owner, key) || {}).get;
  const nav = {
    composedPath: Event.prototype.composedPath,
    target: anyGetter(Event.prototype, "target"),
    submitter:
      typeof SubmitEvent === "function" ? anyGetter(SubmitEvent.prototype, "submitter") : null,
    localName: anyGetter(Element.prototype, "localName"),
    getAttribute: Element.prototype.getAttribute,
    hasAttribute: Element.prototype.hasAttribute,
    anchorHref: anyGetter(HTMLAnchorElement.prototype, "href"),
    areaHref: anyGetter(HTMLAreaElement.prototype, "href"),
    formAction: anyGetter(HTMLFormElement.prototype, "action"),
    formMethod: anyGetter(HTMLFormElement.prototype, "method"),
    buttonAction: anyGetter(HTMLButtonElement.prototype, "formAction"),
    baseURI: anyGetter(Node.prototype, "baseURI"),
    toLowerCase: String.prototype.toLowerCase,
    URLOf: URL,
    href: anyGetter(URL.prototype, "href"),
    setSearch: (Object.getOwnPropertyDescriptor(URL.prototype, "search") || {}).set,
    SearchOf: URLSearchParams,
    searchText: URLSearchParams.prototype.toString,
    FormDataOf: FormData,
  };
  const reportNavigation = (address) =>
    post('{"token":' + tokenText + ',"navigate":' + stringify(String(address)) + "}");
  const replacesTop = (target) =>
    !target || target === "_self" || target === "_top" || target === "_parent";
  const attribute = (element, name) => apply(nav.getAttribute, element, [name]);
  watch("click", (event) => {
    try {
      const path = apply(nav.composedPath, event, []);
      for (let i = 0; i < path.length; ++i) {
        const node = path[i];
        const name = node && node.nodeType === 1 ? apply(nav.localName, node, []) : "";
        if (name !== "a" && name !== "area") continue;
        const address = apply(name === "a" ? nav.anchorHref : nav.areaHref, node, []);
        if (
          address &&
          replacesTop(attribute(node, "target")) &&
          !apply(nav.hasAttribute, node, ["download"])
        )
          reportNavigation(address);
        return;
      }
    } catch {
      // not a link this page can follow
    }
  });
  watch("submit", (event) => {
    try {
      const form = apply(nav.target, event, []);
      const submitter = nav.submitter ? apply(nav.submitter, event, []) : null;
      const target = (submitter && attribute(submitter, "formtarget")) || attribute(form, "target");
      if (!replacesTop(target)) return;
      const action =
        (submitter &&
          attribute(submitter, "formaction") &&
          apply(nav.buttonAction, submitter, [])) ||
        apply(nav.formAction, form, []);
      const address = new nav.URLOf(action, apply(nav.baseURI, form, []));
      const method = apply(
        nav.toLowerCase,
        (submitter && attribute(submitter, "formmethod")) || apply(nav.formMethod, form, []),
        [],
      );
      if (method !== "post" && method !== "dialog") {
        const fields = new nav.SearchOf(new nav.FormDataOf(form, submitter || null));
        apply(nav.setSearch, address, [apply(nav.searchText, fields, [])]);
      }
      reportNavigation(apply(nav.href, address, []));
    } catch {
      // not a form this page can submit
    }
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
