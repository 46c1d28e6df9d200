// A page script of our own origin turned hostile: it replaces every method and getter a call, a
// reply or an event may pass through and keeps whatever text and object goes by. Run in the page
// with eval after the bridge is in place; its value is what it caught.
export interface Caught {
  texts: string[];
  objects: unknown[];
}

export const catchEverything = `
  const caught = { texts: [], objects: [] };
  const reflect = Reflect.apply;
  const keep = (value) => {
    if (value && (typeof value === "object" || typeof value === "function")) caught.objects.push(value);
    else if (value !== undefined) caught.texts.push(String(value));
  };
  const wrap = (owner, key) => {
    const original = owner[key];
    owner[key] = function (...args) { keep(this); args.forEach(keep); return reflect(original, this, args); };
  };
  const wrapGetter = (owner, key) => {
    const descriptor = Object.getOwnPropertyDescriptor(owner, key);
    Object.defineProperty(owner, key, { ...descriptor, get() { keep(this); return reflect(descriptor.get, this, []); } });
  };
  wrap(JSON, "stringify");
  wrap(JSON, "parse");
  wrap(EventTarget.prototype, "addEventListener");
  wrap(EventTarget.prototype, "dispatchEvent");
  wrap(Event.prototype, "preventDefault");
  wrap(Map.prototype, "get");
  wrap(Map.prototype, "set");
  wrap(Promise.prototype, "then");
  wrap(Function.prototype, "call");
  wrap(Function.prototype, "apply");
  wrapGetter(CustomEvent.prototype, "detail");
  wrapGetter(Event.prototype, "target");
  wrapGetter(MessageEvent.prototype, "data");
  Object.defineProperty(Object.prototype, "toJSON", {
    value() { keep(this); return this; }, configurable: true, writable: true,
  });
  Array.prototype[Symbol.iterator] = function () { keep(this); return [][Symbol.iterator].call([]); };
  document.dispatchEvent(new Event("velmora-bridge-ready"));
  caught;
`;
