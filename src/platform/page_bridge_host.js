// The host's side of the page bridge on every system, spliced by the host into its backend's script
// (linux/webkit_bridge_world.js, windows/webview2_bridge_relay.js) in place of its placeholder,
// before any page script runs. It hears the page side's calls (platform/page_bridge.js) as events on
// our document whose payloads are strings, writes each as the envelope the host reads, with the call
// token, and answers with an event of the same kind. On Windows this runs in the page's own world,
// so it too works only through intrinsics taken now, and it writes the token only into text it
// builds itself: no object a page could reach ever holds it.
//
// `send(text, id)` hands one envelope to the host. Where it returns a promise of the host's reply
// text, the answer goes back by itself; otherwise the backend passes the reply to `answer(id,
// reply)` when it arrives. `deliver(event, payload)` is the way in for the host's events.
// eslint-disable-next-line @typescript-eslint/no-unused-vars -- called by the backend script it is spliced into
function connectBridgeHost(token, send) {
  "use strict";
  const apply = Reflect.apply;
  const listen = EventTarget.prototype.addEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const detailOf = Object.getOwnPropertyDescriptor(CustomEvent.prototype, "detail").get;
  const then = Promise.prototype.then;
  const preventDefault = Event.prototype.preventDefault;
  const observe = MutationObserver.prototype.observe;
  const ObserverOf = MutationObserver;
  const CustomEventOf = CustomEvent;
  const EventOf = Event;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const doc = document;
  const tokenText = stringify(String(token));
  const unwritable = "los argumentos no se pueden enviar al programa";
  const malformed = stringify({ ok: false, error: "la llamada al programa está mal formada" });
  const unreadable = stringify({ ok: false, error: "respuesta ilegible del host" });

  const raise = (type, detail) =>
    apply(dispatch, doc, [new CustomEventOf(type, { __proto__: null, detail })]);

  // Ids are the page side's; only whole numbers are written back into text.
  const isId = (id) => typeof id === "number" && id >= 0 && id <= 9007199254740991 && id % 1 === 0;

  const answer = (id, reply) => {
    if (!isId(id)) return;
    raise(
      "velmora-bridge-reply",
      '{"id":' + id + ',"reply":' + stringify(typeof reply === "string" ? reply : "") + "}",
    );
  };

  // The envelope for one request of the page side, or null when it is none: an announcement, a
  // report of a navigation, or
  // a call with a name and either a Base64 block or a JSON text, each a string. A call's JSON
  // payload is read once to know it is one whole value, then written as the page sent it.
  const envelope = (request) => {
    const head = '{"token":' + tokenText + ',"id":' + request.id;
    if (request.navigate !== undefined)
      return typeof request.navigate === "string" && request.name === undefined
        ? head + ',"navigate":' + stringify(request.navigate) + "}"
        : null;
    if (request.capture !== undefined)
      return (request.capture === "audio" || request.capture === "ended") &&
        request.name === undefined
        ? head + ',"capture":' + stringify(request.capture) + "}"
        : null;
    if (typeof request.name !== "string") return null;
    const named = head + ',"name":' + stringify(request.name);
    const bytes = request.bytes;
    const json = request.json;
    if (bytes !== undefined)
      return typeof bytes === "string" && json === undefined
        ? named + ',"bytes":' + stringify(bytes) + "}"
        : null;
    if (typeof json !== "string") return null;
    parse(json);
    return named + ',"payload":' + json + "}";
  };

  const onCall = (event) => {
    // Heard: the page side refuses at once a call that nobody took.
    apply(preventDefault, event, []);
    let request;
    try {
      const detail = apply(detailOf, event, []);
      request = typeof detail === "string" ? parse(detail) : null;
    } catch {
      return;
    }
    if (!request || typeof request !== "object" || !isId(request.id)) return;
    const id = request.id;
    let text;
    try {
      text = envelope(request);
    } catch {
      answer(id, stringify({ ok: false, error: unwritable }));
      return;
    }
    if (text === null) {
      answer(id, malformed);
      return;
    }
    let sent;
    try {
      sent = send(text, id);
    } catch {
      answer(id, unreadable);
      return;
    }
    if (sent && typeof sent.then === "function") {
      apply(then, sent, [(reply) => answer(id, String(reply)), () => answer(id, unreadable)]);
    }
  };
  apply(listen, doc, ["velmora-bridge-call", onCall]);
  // document.open() erases the document's listeners and keeps its observers: the call listener is
  // added again whenever the document's own children change (a second add of it does nothing).
  apply(observe, new ObserverOf(() => apply(listen, doc, ["velmora-bridge-call", onCall])), [
    doc,
    { __proto__: null, childList: true },
  ]);

  // Tells the page side it may install its globals; true when it did. The event is cancelable so
  // that taking it is the answer, in the same turn.
  const offer = () =>
    !apply(dispatch, doc, [
      new EventOf("velmora-bridge-offer", { __proto__: null, cancelable: true }),
    ]);
  // Whichever of the two scripts runs second completes the hand-over; the first "ready" is the page
  // side's, sent before any page script, so listening for it once is enough.
  if (!offer()) {
    apply(listen, doc, ["velmora-bridge-ready", () => offer(), { __proto__: null, once: true }]);
  }

  const deliver = (event, payload) =>
    raise(
      "velmora-bridge-event",
      '{"event":' + stringify(String(event)) + ',"payload":' + stringify(String(payload)) + "}",
    );
  return { deliver, answer };
}
