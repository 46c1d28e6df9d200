// Injected by the host at document start into the top frame of its own pages only. It installs the
// two globals the web UI's platform module reads, and nothing else. The host substitutes the
// window's label and this process's call token (both JSON literals) before injecting it.
(() => {
  "use strict";
  const label = __VELMORA_LABEL__;
  const token = __VELMORA_TOKEN__;
  const handler =
    window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmora;
  if (!handler || window.__VELMORA_BRIDGE__) return;

  const toBase64 = (bytes) => {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  };

  // Every failure reaches the caller as the plain text the host wrote, never as an Error object.
  const invoke = (name, args) => {
    const message = { token, name: String(name) };
    // Tagged rather than instanceof, so buffers made in another frame's realm count too.
    const isBuffer = Object.prototype.toString.call(args) === "[object ArrayBuffer]";
    if (isBuffer || ArrayBuffer.isView(args)) {
      const view = isBuffer
        ? new Uint8Array(args)
        : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      message.bytes = toBase64(view);
    } else {
      message.payload = args === undefined ? {} : args;
    }
    let text;
    try {
      text = JSON.stringify(message);
    } catch (error) {
      return Promise.reject(String(error && error.message ? error.message : error));
    }
    return Promise.resolve(handler.postMessage(text)).then((reply) => {
      let envelope;
      try {
        envelope = JSON.parse(reply);
      } catch {
        throw "respuesta ilegible del host";
      }
      if (envelope && envelope.ok === true) return envelope.value;
      throw envelope && typeof envelope.error === "string"
        ? envelope.error
        : "respuesta ilegible del host";
    });
  };

  const listeners = new Set();
  const deliver = (event, payload) => {
    for (const listener of Array.from(listeners)) {
      try {
        listener(event, payload);
      } catch (error) {
        setTimeout(() => {
          throw error;
        });
      }
    }
  };

  const freeze = Object.freeze;
  Object.defineProperty(window, "__VELMORA_BRIDGE__", {
    value: freeze({ label, invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
  Object.defineProperty(window, "__VELMORA_EVENTS__", {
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
  // The host's way in for events; page scripts could call it too, but only our own pages run here.
  Object.defineProperty(window, "__VELMORA_DELIVER__", {
    value: deliver,
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
