// Injected by the host at document start into its own pages, on every system. It installs the two
// globals the web UI's platform module reads, and nothing else. It holds no token and cannot reach
// the host itself: it talks to the host's side of the page (an isolated world on Linux,
// linux/webkit_bridge_world.js; a relay on Windows, windows/webview2_bridge_relay.js) over one
// private message port, taken before any page script runs. Where that side does not offer the port
// (a frame, a page of another origin) the globals never appear. The host substitutes the window's
// label (a JSON literal) before injecting it.
(() => {
  "use strict";
  const label = __VELMORA_LABEL__;
  if (window.__VELMORA_BRIDGE__) return;

  // Taken now, before any page script can replace them: whatever a page later swaps in never sees
  // the port or a call on its way.
  const bind = Function.prototype.call.bind(Function.prototype.bind);
  const post = bind(Function.prototype.call, MessagePort.prototype.postMessage);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isView = ArrayBuffer.isView;
  const tagOf = bind(Function.prototype.call, Object.prototype.toString);
  const freeze = Object.freeze;
  const define = Object.defineProperty;
  const from = Array.from;

  const unreadable = "respuesta ilegible del host";
  const pending = new Map();
  const listeners = new Set();
  let port = null;
  let nextId = 0;

  // Every failure reaches the caller as the plain text the host wrote, never as an Error object.
  const invoke = (name, args) => {
    const id = ++nextId;
    let message;
    // Tagged rather than instanceof, so buffers made in another frame's realm count too.
    const isBuffer = tagOf(args) === "[object ArrayBuffer]";
    if (isBuffer || isView(args)) {
      const bytes = isBuffer
        ? new Uint8Array(args)
        : new Uint8Array(args.buffer, args.byteOffset, args.byteLength).slice();
      message = { id, name: String(name), bytes };
    } else {
      let json;
      try {
        json = stringify(args === undefined ? {} : args);
      } catch (error) {
        return Promise.reject(String(error && error.message ? error.message : error));
      }
      message = { id, name: String(name), json: json === undefined ? "null" : json };
    }
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      post(port, message);
    });
  };

  const settle = ({ id, reply }) => {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    let envelope;
    try {
      envelope = parse(reply);
    } catch {
      call.reject(unreadable);
      return;
    }
    if (envelope && envelope.ok === true) call.resolve(envelope.value);
    else call.reject(envelope && typeof envelope.error === "string" ? envelope.error : unreadable);
  };

  const deliver = ({ event, payload }) => {
    let value;
    try {
      value = parse(payload);
    } catch {
      return;
    }
    for (const listener of from(listeners)) {
      try {
        listener(event, value);
      } catch (error) {
        setTimeout(() => {
          throw error;
        });
      }
    }
  };

  const install = () => {
    define(window, "__VELMORA_BRIDGE__", {
      value: freeze({ label, invoke }),
      enumerable: false,
      configurable: false,
      writable: false,
    });
    define(window, "__VELMORA_EVENTS__", {
      value: freeze({
        subscribe(listener) {
          if (typeof listener !== "function") return () => {};
          listeners.add(listener);
          return () => listeners.delete(listener);
        },
      }),
      enumerable: false,
      configurable: false,
      writable: false,
    });
  };

  const take = (event) => {
    if (port || !event.ports || !event.ports[0]) return;
    event.preventDefault();
    port = event.ports[0];
    port.onmessage = ({ data }) => {
      if (data && typeof data.event === "string") deliver(data);
      else if (data) settle(data);
    };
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

  document.addEventListener("velmora-bridge-port", take, { once: true });
  document.dispatchEvent(new Event("velmora-bridge-ready"));
})();
