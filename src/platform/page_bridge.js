// Injected by the host at document start into its own pages, on every system. It installs the two
// globals the web UI's platform module reads, and nothing else. It holds no token and cannot reach
// the host itself: it talks to the host's side of the page (an isolated world on Linux,
// linux/webkit_bridge_world.js; a relay on Windows, windows/webview2_bridge_relay.js) through
// events on our own document whose payloads are strings. No object carries the channel, so nothing
// a page script catches, posts or hands to a frame lets anyone else call: only scripts that can
// reach this document, which are ours, can dispatch on it. Where that side does not offer itself
// (a frame, a page of another origin) the globals never appear. The host substitutes the window's
// label (a JSON literal) before injecting it.
(() => {
  "use strict";
  const label = __VELMORA_LABEL__;
  if (window.__VELMORA_BRIDGE__) return;

  // Taken now, before any page script can replace them; every later step goes through these only,
  // so whatever a page swaps in on a prototype never sees a call, a reply or an event on its way.
  const apply = Reflect.apply;
  const getter = (owner, key) => Object.getOwnPropertyDescriptor(owner, key).get;
  const typedArray = Object.getPrototypeOf(Uint8Array.prototype);
  const intrinsic = {
    listen: EventTarget.prototype.addEventListener,
    dispatch: EventTarget.prototype.dispatchEvent,
    preventDefault: Event.prototype.preventDefault,
    detail: getter(CustomEvent.prototype, "detail"),
    mapGet: Map.prototype.get,
    mapSet: Map.prototype.set,
    mapDelete: Map.prototype.delete,
    mapForEach: Map.prototype.forEach,
    then: Promise.prototype.then,
    typedView: [
      getter(typedArray, "buffer"),
      getter(typedArray, "byteOffset"),
      getter(typedArray, "byteLength"),
    ],
    dataView: [
      getter(DataView.prototype, "buffer"),
      getter(DataView.prototype, "byteOffset"),
      getter(DataView.prototype, "byteLength"),
    ],
    bufferLength: getter(ArrayBuffer.prototype, "byteLength"),
    subarray: typedArray.subarray,
    fromCharCode: String.fromCharCode,
    btoa: window.btoa,
    setTimeout: window.setTimeout,
  };
  const CustomEventOf = CustomEvent;
  const EventOf = Event;
  const MapOf = Map;
  const PromiseOf = Promise;
  const Uint8ArrayOf = Uint8Array;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isView = ArrayBuffer.isView;
  const freeze = Object.freeze;
  const define = Object.defineProperty;
  const media = typeof MediaDevices === "function" ? MediaDevices.prototype : null;
  const getUserMedia =
    media && typeof media.getUserMedia === "function" ? media.getUserMedia : null;
  const doc = document;
  // The top document's own Location, whose members no page script can replace.
  const here = location;
  const assign = here.assign;

  const unreadable = "respuesta ilegible del host";
  const unwritable = "los argumentos no se pueden enviar al programa";
  const unreadableBytes = "los datos ya no se pueden leer (el búfer se transfirió o se liberó)";
  const unheard = "el programa no escucha esta página: se volvió a abrir el documento";
  const pending = new MapOf();
  const listeners = new MapOf();
  let nextId = 0;
  let nextListener = 0;

  const on = (type, listener) => apply(intrinsic.listen, doc, [type, listener]);
  const detailOf = (event) => {
    try {
      const detail = apply(intrinsic.detail, event, []);
      return typeof detail === "string" ? detail : null;
    } catch {
      return null;
    }
  };

  // The bytes a buffer or a view holds (only the view's own), or null for anything else. Read with
  // the engine's own getters, so buffers of another frame's realm count too. A buffer that was
  // transferred or freed throws. (No destructuring or for-of here or below: both go through
  // iterators a page can replace.)
  const bytesOf = (args) => {
    let span = null;
    if (isView(args)) {
      const kinds = [intrinsic.typedView, intrinsic.dataView];
      for (let k = 0; k < kinds.length && !span; ++k) {
        const kind = kinds[k];
        try {
          span = [apply(kind[0], args, []), apply(kind[1], args, []), apply(kind[2], args, [])];
        } catch {
          // the other kind of view
        }
      }
    } else {
      try {
        span = [args, 0, apply(intrinsic.bufferLength, args, [])];
      } catch {
        return null;
      }
    }
    return new Uint8ArrayOf(span[0], span[1], span[2]);
  };

  const toBase64 = (bytes) => {
    let binary = "";
    const length = apply(intrinsic.typedView[2], bytes, []);
    for (let i = 0; i < length; i += 0x8000) {
      binary += apply(
        intrinsic.fromCharCode,
        null,
        apply(intrinsic.subarray, bytes, [i, i + 0x8000]),
      );
    }
    return apply(intrinsic.btoa, window, [binary]);
  };

  // The call's message as text, or the text the call is rejected with. The objects written out have
  // no prototype, so no toJSON or getter a page puts on Object.prototype reads them.
  const message = (id, name, args) => {
    let bytes;
    try {
      bytes = bytesOf(args);
    } catch {
      return { error: unreadableBytes };
    }
    if (bytes) return { text: stringify({ __proto__: null, id, name, bytes: toBase64(bytes) }) };
    let json;
    try {
      json = stringify(args === undefined ? {} : args);
    } catch {
      return { error: unwritable };
    }
    return {
      text: stringify({ __proto__: null, id, name, json: json === undefined ? "null" : json }),
    };
  };

  // One message to the host's side; `settle(ok, value)` hears its answer. The host's side takes
  // each call it hears (it cancels the event), so a call nobody took, as after document.open()
  // erased the listeners and before they are back, is refused at once instead of waiting forever.
  const send = (text, id, settle) => {
    apply(intrinsic.mapSet, pending, [id, settle]);
    const event = new CustomEventOf("velmora-bridge-call", {
      __proto__: null,
      detail: text,
      cancelable: true,
    });
    if (apply(intrinsic.dispatch, doc, [event])) {
      apply(intrinsic.mapDelete, pending, [id]);
      settle(false, unheard);
    }
  };

  // Every failure reaches the caller as a rejection with a text (the host's own, or ours), never as
  // an Error object and never as a throw.
  const invoke = (name, args) =>
    new PromiseOf((resolve, reject) => {
      const id = ++nextId;
      let built;
      try {
        built = message(id, typeof name === "string" ? name : String(name), args);
      } catch {
        built = { error: unwritable };
      }
      if (built.error !== undefined) {
        reject(built.error);
        return;
      }
      send(built.text, id, (ok, value) => (ok ? resolve(value) : reject(value)));
    });

  const onReply = (event) => {
    const detail = detailOf(event);
    let answer;
    try {
      answer = detail === null ? null : parse(detail);
    } catch {
      return;
    }
    if (!answer || typeof answer.id !== "number" || typeof answer.reply !== "string") return;
    const settle = apply(intrinsic.mapGet, pending, [answer.id]);
    if (!settle) return;
    apply(intrinsic.mapDelete, pending, [answer.id]);
    let envelope;
    try {
      envelope = parse(answer.reply);
    } catch {
      settle(false, unreadable);
      return;
    }
    if (envelope && envelope.ok === true) settle(true, envelope.value);
    else
      settle(false, envelope && typeof envelope.error === "string" ? envelope.error : unreadable);
  };

  const onEvent = (event) => {
    const detail = detailOf(event);
    let name;
    let value;
    try {
      const delivery = parse(detail);
      name = delivery.event;
      value = parse(delivery.payload);
    } catch {
      return;
    }
    if (typeof name !== "string") return;
    apply(intrinsic.mapForEach, listeners, [
      (listener) => {
        try {
          listener(name, value);
        } catch (error) {
          apply(intrinsic.setTimeout, window, [
            () => {
              throw error;
            },
          ]);
        }
      },
    ]);
  };
  // document.open() erases every listener of the document, ours too, and leaves its observers: on
  // each change of the document's own children the listeners are added again (adding one that is
  // still there does nothing), so the bridge outlives a page that opens its document again.
  const listen = () => {
    on("velmora-bridge-reply", onReply);
    on("velmora-bridge-event", onEvent);
  };
  listen();

  // The host gives the microphone only to a request that our own top page announced just before,
  // so that a frame, which cannot announce, never gets it through us. The request goes ahead once
  // the host has heard the announcement, whatever it answered: a refused one is then denied.
  const announceCapture = () =>
    new PromiseOf((done) => {
      const id = ++nextId;
      send(stringify({ __proto__: null, id, capture: "audio" }), id, () => done());
    });
  // The host lets our page replace itself only with a document it reported first (a frame of any
  // origin reports nothing): `navigate` reports the address, then loads it, where a plain
  // location.assign() would be refused. Reloads and the page's own links and forms need nothing.
  const navigate = (address) => {
    const id = ++nextId;
    const target = new URL(String(address), doc.baseURI).href;
    send(stringify({ __proto__: null, id, navigate: target }), id, () => {});
    apply(assign, here, [target]);
  };

  // The engine asks the host only for a document's first microphone request and grants the later
  // ones itself; the host makes it ask again by ending the capture it granted (which resets what
  // the engine remembers). So when our page stops the last track it was given, the host hears of
  // it first, while the capture still runs, and the next request is checked against its own
  // announcement again. A request made while a granted capture still runs is granted by the
  // engine without asking anyone; nothing here or in the host can refuse that one.
  const trackKind = typeof MediaStreamTrack === "function" ? MediaStreamTrack.prototype : null;
  const stopTrack = trackKind ? trackKind.stop : null;
  const streamTracks = typeof MediaStream === "function" ? MediaStream.prototype.getTracks : null;
  const live = new WeakSet();
  const weakHas = WeakSet.prototype.has;
  const weakAdd = WeakSet.prototype.add;
  const weakDelete = WeakSet.prototype.delete;
  let liveCount = 0;
  const keepTracks = (stream) => {
    let tracks = [];
    try {
      tracks = apply(streamTracks, stream, []);
    } catch {
      return;
    }
    for (let i = 0; i < tracks.length; ++i) {
      if (apply(weakHas, live, [tracks[i]])) continue;
      apply(weakAdd, live, [tracks[i]]);
      liveCount += 1;
    }
  };
  // Any track of this document stopped while none of those it was given is left live counts: one
  // that a request past the announcement got is ended with the rest, and nothing of ours is cut.
  const trackStopped = (track) => {
    if (apply(weakHas, live, [track])) {
      apply(weakDelete, live, [track]);
      liveCount -= 1;
    }
    if (liveCount === 0) {
      const id = ++nextId;
      send(stringify({ __proto__: null, id, capture: "ended" }), id, () => {});
    }
  };

  const wantsAudioOnly = (constraints) =>
    !!constraints && typeof constraints === "object" && !!constraints.audio && !constraints.video;

  // No frame gets the microphone, the camera, the screen, the position or the clipboard through our
  // page: each frame's delegation of them is closed before its document exists (a frame that was
  // already loading starts again under it), and what a frame is not given it cannot pass on to
  // frames of its own. Other delegations stay as the page wrote them. Frames are followed into
  // shadow roots, open or closed, and into the documents of frames of our own origin, whose
  // frames a page may have made before the guard saw the outer one. This is a first line only:
  // the host grants the microphone to announced requests of our top page alone.
  const closedFeatures = [
    "microphone",
    "camera",
    "display-capture",
    "geolocation",
    "clipboard-read",
    "clipboard-write",
  ];
  const closedAllow =
    "microphone 'none'; camera 'none'; display-capture 'none'; geolocation 'none'; " +
    "clipboard-read 'none'; clipboard-write 'none'";
  const dom = {
    getAttribute: Element.prototype.getAttributeNS,
    setAttribute: Element.prototype.setAttributeNS,
    hasAttribute: Element.prototype.hasAttributeNS,
    localName: getter(Element.prototype, "localName"),
    nodeType: getter(Node.prototype, "nodeType"),
    contentDocument: getter(HTMLIFrameElement.prototype, "contentDocument"),
    shadowRoot: getter(Element.prototype, "shadowRoot"),
    attachShadow: Element.prototype.attachShadow,
    querySelectorAll: [
      Element.prototype.querySelectorAll,
      Document.prototype.querySelectorAll,
      DocumentFragment.prototype.querySelectorAll,
    ],
    listLength: getter(NodeList.prototype, "length"),
    recordType: getter(MutationRecord.prototype, "type"),
    recordTarget: getter(MutationRecord.prototype, "target"),
    recordAdded: getter(MutationRecord.prototype, "addedNodes"),
    observe: MutationObserver.prototype.observe,
    weakHas: WeakSet.prototype.has,
    weakAdd: WeakSet.prototype.add,
    trim: String.prototype.trim,
    slice: String.prototype.slice,
    indexOf: Array.prototype.indexOf,
  };
  const watched = new WeakSet();
  const observed = { __proto__: null, subtree: true, childList: true, attributeFilter: ["allow"] };
  const isSpace = (c) => c === " " || c === "\t" || c === "\n" || c === "\r" || c === "\f";
  // The directives of an allow attribute, trimmed, empty ones left out. Split by hand: a page can
  // replace what String.prototype.split calls.
  const directivesOf = (allow) => {
    const directives = [];
    let start = 0;
    for (let i = 0; i <= allow.length; ++i) {
      if (i < allow.length && allow[i] !== ";") continue;
      const directive = apply(dom.trim, apply(dom.slice, allow, [start, i]), []);
      if (directive) directives[directives.length] = directive;
      start = i + 1;
    }
    return directives;
  };
  const closesDevices = (directive) => {
    let end = 0;
    while (end < directive.length && !isSpace(directive[end])) ++end;
    return apply(dom.indexOf, closedFeatures, [apply(dom.slice, directive, [0, end])]) >= 0;
  };
  const isFrame = (node) =>
    apply(dom.nodeType, node, []) === 1 && apply(dom.localName, node, []) === "iframe";
  // The engine reads the attribute without a namespace; one of the same name in another namespace
  // is none of its business, nor ours.
  const guard = (frame) => {
    const allow = apply(dom.getAttribute, frame, [null, "allow"]) || "";
    const directives = directivesOf(allow);
    let wanted = closedAllow;
    for (let i = 0; i < directives.length; ++i) {
      if (!closesDevices(directives[i])) wanted += "; " + directives[i];
    }
    if (allow !== wanted) {
      apply(dom.setAttribute, frame, [null, "allow", wanted]);
      const sources = ["srcdoc", "src"];
      for (let i = 0; i < sources.length; ++i) {
        if (apply(dom.hasAttribute, frame, [null, sources[i]])) {
          const source = apply(dom.getAttribute, frame, [null, sources[i]]);
          apply(dom.setAttribute, frame, [null, sources[i], source]);
          break;
        }
      }
    }
    let inner = null;
    try {
      inner = apply(dom.contentDocument, frame, []);
    } catch {
      // not a document of ours to look into
    }
    if (inner) watch(inner);
  };
  // The frames in and under a node; shadow roots are watched from their making.
  const scan = (node) => {
    const element = apply(dom.nodeType, node, []) === 1;
    if (element) {
      if (isFrame(node)) guard(node);
      const root = apply(dom.shadowRoot, node, []);
      if (root) watch(root);
    }
    for (let k = 0; k < dom.querySelectorAll.length; ++k) {
      let found;
      try {
        found = apply(dom.querySelectorAll[k], node, ["iframe"]);
      } catch {
        continue;
      }
      const count = apply(dom.listLength, found, []);
      for (let i = 0; i < count; ++i) guard(found[i]);
      return;
    }
  };
  const observer = new MutationObserver((records) => {
    for (let r = 0; r < records.length; ++r) {
      const record = records[r];
      if (apply(dom.recordTarget, record, []) === doc) listen();
      if (apply(dom.recordType, record, []) === "attributes") {
        const target = apply(dom.recordTarget, record, []);
        if (isFrame(target)) guard(target);
      } else {
        const added = apply(dom.recordAdded, record, []);
        const count = apply(dom.listLength, added, []);
        for (let i = 0; i < count; ++i) scan(added[i]);
      }
    }
  });
  const watch = (root) => {
    if (apply(dom.weakHas, watched, [root])) return;
    apply(dom.weakAdd, watched, [root]);
    apply(dom.observe, observer, [root, observed]);
    scan(root);
  };
  const guardFrames = () => {
    watch(doc);
    define(Element.prototype, "attachShadow", {
      value: function attachShadowGuarded(options) {
        const root = apply(dom.attachShadow, this, [options]);
        watch(root);
        return root;
      },
      configurable: true,
      writable: true,
    });
  };

  const install = () => {
    define(window, "__VELMORA_BRIDGE__", {
      value: freeze({ label, invoke, navigate }),
      enumerable: false,
      configurable: false,
      writable: false,
    });
    define(window, "__VELMORA_EVENTS__", {
      value: freeze({
        subscribe(listener) {
          if (typeof listener !== "function") return () => {};
          const key = ++nextListener;
          apply(intrinsic.mapSet, listeners, [key, listener]);
          return () => apply(intrinsic.mapDelete, listeners, [key]);
        },
      }),
      enumerable: false,
      configurable: false,
      writable: false,
    });
    guardFrames();
    if (getUserMedia) {
      define(media, "getUserMedia", {
        value: function getUserMediaAnnounced(constraints) {
          const ask = () => apply(getUserMedia, this, [constraints]);
          if (!wantsAudioOnly(constraints)) return ask();
          return new PromiseOf((resolve, reject) => {
            apply(intrinsic.then, announceCapture(), [
              () => {
                let asked;
                try {
                  asked = ask();
                } catch (error) {
                  reject(error);
                  return;
                }
                apply(intrinsic.then, asked, [
                  (stream) => {
                    keepTracks(stream);
                    resolve(stream);
                  },
                  reject,
                ]);
              },
            ]);
          });
        },
        configurable: true,
        writable: true,
      });
    }
    if (stopTrack && streamTracks) {
      define(trackKind, "stop", {
        value: function stopTracked() {
          trackStopped(this);
          return apply(stopTrack, this, []);
        },
        configurable: true,
        writable: true,
      });
    }
  };

  const take = (event) => {
    apply(intrinsic.preventDefault, event, []);
    install();
  };
  // Our origin's notifications were granted before the page loaded, but the engine asks the host
  // again on every request, and the host refuses every asker, since it cannot tell our page from a
  // frame. Our page's request is answered here from the grant, so what it reads and what it is
  // told agree.
  if (typeof Notification === "function" && Notification.permission === "granted") {
    define(Notification, "requestPermission", {
      value: (callback) => {
        if (typeof callback === "function") setTimeout(() => callback("granted"));
        return Promise.resolve("granted");
      },
      configurable: true,
      writable: true,
    });
  }

  apply(intrinsic.listen, doc, ["velmora-bridge-offer", take, { __proto__: null, once: true }]);
  apply(intrinsic.dispatch, doc, [new EventOf("velmora-bridge-ready")]);
})();
