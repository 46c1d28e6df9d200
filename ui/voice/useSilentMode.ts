import { useCallback, useEffect, useRef, useState } from "react";
import { apiFetch, apiUrl } from "../shell/client";
import {
  isCountingDown,
  readSilentState,
  SILENT_OFF,
  SILENT_POLL_MS,
  SILENT_TICK_MS,
  tickSilentState,
  type SilenceDuration,
  type SilentModeState,
} from "./silentMode";

const SILENT_PATH = "/silent-mode";

export interface SilentMode extends SilentModeState {
  /** An engage or disengage is on its way. */
  loading: boolean;
  /** Silences the box; true when the box took it. */
  engage(duration: SilenceDuration): Promise<boolean>;
  /** Ends the silence; true when the box took it. */
  disengage(): Promise<boolean>;
  /** Asks the box for its state now. */
  refresh(): Promise<void>;
}

/** The box's silent mode: read at mount and every 30 s, counted down locally once a second. */
export function useSilentMode(): SilentMode {
  const [state, setState] = useState<SilentModeState>(SILENT_OFF);
  const [loading, setLoading] = useState(false);
  const mounted = useRef(true);
  // Bumped by every engage and disengage: a poll that left before one of them answers stale.
  const changes = useRef(0);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const take = useCallback((body: unknown) => {
    if (mounted.current) setState((last) => readSilentState(body, last));
  }, []);

  const refresh = useCallback(async () => {
    const asked = changes.current;
    try {
      const response = await apiFetch(apiUrl(SILENT_PATH));
      if (!response.ok) return;
      const body: unknown = await response.json();
      if (asked === changes.current) take(body);
    } catch {
      // The next poll asks again; until then the last state stands.
    }
  }, [take]);

  useEffect(() => {
    void refresh();
    const poll = setInterval(() => void refresh(), SILENT_POLL_MS);
    return () => clearInterval(poll);
  }, [refresh]);

  const counting = isCountingDown(state);
  useEffect(() => {
    if (!counting) return;
    const tick = setInterval(() => setState(tickSilentState), SILENT_TICK_MS);
    return () => clearInterval(tick);
  }, [counting]);

  const change = useCallback(
    async (request: () => Promise<Response>, onOk: (r: Response) => Promise<void>) => {
      changes.current += 1;
      setLoading(true);
      try {
        const response = await request();
        if (!response.ok) {
          console.warn("El modo silencio no cambió:", response.status);
          return false;
        }
        await onOk(response);
        return true;
      } catch (error) {
        console.warn("El modo silencio no cambió:", String(error));
        return false;
      } finally {
        if (mounted.current) setLoading(false);
      }
    },
    [],
  );

  const engage = useCallback(
    (duration: SilenceDuration) =>
      change(
        () =>
          apiFetch(apiUrl(SILENT_PATH), {
            method: "POST",
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({ duration }),
          }),
        async (response) => take(await response.json().catch(() => null)),
      ),
    [change, take],
  );

  const disengage = useCallback(
    () =>
      change(
        () => apiFetch(apiUrl(SILENT_PATH), { method: "DELETE" }),
        async () => {
          if (mounted.current) setState(SILENT_OFF);
        },
      ),
    [change],
  );

  return { ...state, loading, engage, disengage, refresh };
}
