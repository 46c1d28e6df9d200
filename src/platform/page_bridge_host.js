// The host's side of the page bridge on every system, spliced by the host into its backend's script
// (linux/webkit_bridge_world.js, windows/webview2_bridge_relay.js) in place of its placeholder,
// before any page script runs. It offers the page side
// (platform/page_bridge.js) one private message port and writes each call the page sends through
// it as the envelope the host reads, with the call token, which never leaves this closure.
// `send(message, id)` hands one envelope to the host and resolves with the host's reply text. The
// function gives the way in for the host's events: `deliver(event, payload)`.
// eslint-disable-next-line @typescript-eslint/no-unused-vars -- called by the backend script it is spliced into
function connectBridgeHost(token, send) {
  const unreadable = JSON.stringify({ ok: false, error: "respuesta ilegible del host" });
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const tagOf = Function.prototype.call.bind(Object.prototype.toString);

  const toBase64 = (bytes) => {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  };

  let port = null;

  // One call from the page: its arguments as JSON text or as bytes.
  const call = ({ id, name, json, bytes }) => {
    const answer = (reply) => port.postMessage({ id, reply: String(reply) });
    const message = { token, name: String(name) };
    try {
      if (tagOf(bytes) === "[object Uint8Array]") message.bytes = toBase64(bytes);
      else message.payload = parse(json);
    } catch (error) {
      answer(
        stringify({ ok: false, error: String(error && error.message ? error.message : error) }),
      );
      return;
    }
    new Promise((resolve) => resolve(send(message, id))).then(answer, () => answer(unreadable));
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

  return (event, payload) => {
    if (port) port.postMessage({ event: String(event), payload: String(payload) });
  };
}
