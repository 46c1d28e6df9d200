// The box's silent mode over HTTP: read it, engage it for a duration, lift it. Answers come back
// as they are (`unknown`), for the silent-mode reader to judge; failures are values, never thrown.
import { apiFetch, boxExchange, type BoxCall } from "../shell/client";
import type { SilenceDuration } from "./silentMode";
import type { Fetcher } from "./speechQueue";

export const SILENT_PATH = "/silent-mode";

/** A change the box took (with its answer) or refused; `status` 0 when it was not reached. */
export type SilentChange = { ok: true; body: unknown } | { ok: false; status: number };

export interface SilentModeApi {
  /** The box's state as it answered, or null when it could not be read. */
  read(): Promise<unknown>;
  engage(duration: SilenceDuration): Promise<SilentChange>;
  disengage(): Promise<SilentChange>;
}

export function createSilentModeApi(request: Fetcher = apiFetch): SilentModeApi {
  const change = async (call: BoxCall): Promise<SilentChange> => {
    const reply = await boxExchange(SILENT_PATH, { ...call, request });
    if (reply.ok) return { ok: true, body: reply.value };
    // The box took the change even when its answer cannot be read; the reader then keeps its own.
    if (reply.kind === "unreadable") return { ok: true, body: null };
    return { ok: false, status: reply.status };
  };
  return {
    async read() {
      const reply = await boxExchange(SILENT_PATH, { request });
      return reply.ok ? reply.value : null;
    },
    engage: (duration) => change({ body: { duration } }),
    disengage: () => change({ method: "DELETE" }),
  };
}
