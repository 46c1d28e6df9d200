// The box's silent mode over HTTP: read it, engage it for a duration, lift it. Answers come back
// as they are (`unknown`), for the silent-mode reader to judge; failures are values, never thrown.
import { apiFetch, boxExchange, type BoxCall, type BoxReply } from "../shell/client";
import type { SilenceDuration } from "./silentMode";
import type { Fetcher } from "./speechQueue";

export const SILENT_PATH = "/silent-mode";

export interface SilentModeApi {
  /** The box's state as it answered, or null when it could not be read. */
  read(): Promise<unknown>;
  engage(duration: SilenceDuration): Promise<BoxReply>;
  disengage(): Promise<BoxReply>;
}

export function createSilentModeApi(request: Fetcher = apiFetch): SilentModeApi {
  const change = async (call: BoxCall): Promise<BoxReply> => {
    const reply = await boxExchange(SILENT_PATH, { ...call, request });
    // The box took the change even when its answer cannot be read; the reader then keeps its own.
    if (!reply.ok && reply.kind === "unreadable")
      return { ok: true, status: reply.status, value: null };
    return reply;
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
