// A stand-in for the desktop host's bridge in unit tests: it answers the session commands from an
// in-memory credential and records every call, so tests see exactly what the page asked for.
export interface HostCall {
  name: string;
  args: Record<string, unknown>;
}

export interface FakeHost {
  calls: HostCall[];
  /** The credential's session text (null when empty). */
  credential: string | null;
  /** Emits a host event to this page's listeners. */
  deliver(event: string, payload: unknown): void;
  remove(): void;
}

export function installFakeHost(options: { credential?: string | null; failing?: boolean } = {}) {
  const listeners = new Set<(event: string, payload: unknown) => void>();
  const host: FakeHost = {
    calls: [],
    credential: options.credential ?? null,
    deliver: (event, payload) => listeners.forEach((listener) => listener(event, payload)),
    remove: () => {
      delete window.__VELMORA_BRIDGE__;
      delete window.__VELMORA_EVENTS__;
    },
  };
  window.__VELMORA_BRIDGE__ = {
    label: "main",
    invoke: async (name, args) => {
      const record = (args ?? {}) as Record<string, unknown>;
      host.calls.push({ name, args: record });
      if (options.failing) throw "sin acceso al administrador de credenciales";
      switch (name) {
        case "session_store":
          host.credential = String(record.value);
          return null;
        case "session_load":
          return host.credential;
        case "session_clear":
          host.credential = null;
          return null;
        case "shell.event.emit":
          host.deliver(String(record.event), record.payload);
          return null;
        default:
          return null;
      }
    },
  };
  window.__VELMORA_EVENTS__ = {
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return host;
}
