// Installs the fake host into the test page of Vitest (jsdom) as one window of the program.
import type {} from "../../ui/platform/host";
import { desktopContract } from "./contract";
import { FakeHost } from "./core";

export function createFakeHost(): FakeHost {
  return new FakeHost(desktopContract());
}

/** Puts the two globals of the desktop host on `window`; the returned function takes them off. */
export function installFakeHost(host: FakeHost, label = "main"): () => void {
  window.__VELMORA_BRIDGE__ = {
    label,
    invoke: (name, args) => host.invoke(label, name, args),
  };
  window.__VELMORA_EVENTS__ = {
    subscribe: (listener) => host.subscribe(label, listener),
  };
  return () => {
    delete window.__VELMORA_BRIDGE__;
    delete window.__VELMORA_EVENTS__;
  };
}
