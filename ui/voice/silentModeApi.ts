// The box's silent mode over HTTP: read it, engage it for a duration, lift it. Answers come back
// as they are (`unknown`), for the silent-mode reader to judge; failures are values, never thrown.
import { apiFetch, apiUrl } from "../shell/client";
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
  const change = async (init: RequestInit): Promise<SilentChange> => {
    try {
      const response = await request(apiUrl(SILENT_PATH), init);
      if (!response.ok) return { ok: false, status: response.status };
      const body: unknown = await response.json().catch(() => null);
      return { ok: true, body };
    } catch {
      return { ok: false, status: 0 };
    }
  };
  return {
    async read() {
      try {
        const response = await request(apiUrl(SILENT_PATH));
        return response.ok ? ((await response.json()) as unknown) : null;
      } catch {
        return null;
      }
    },
    engage: (duration) =>
      change({
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ duration }),
      }),
    disengage: () => change({ method: "DELETE" }),
  };
}
