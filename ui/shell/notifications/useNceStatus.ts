import { useCallback, useEffect, useRef, useState } from "react";
import { apiFetch, apiUrl } from "../client";
import { applyNceEvent, fromStatus, initialNceState, type NceEvent, type NceState } from "./nce";
import { useNotification } from "./NotificationProvider";

/** What the voice engine shows while the nightly processing keeps it busy. */
export const NCE_BUSY_LABEL = "En procesamiento · vuelve en unos minutos";

export interface NceStatus extends NceState {
  stop(): Promise<void>;
}

/** The nightly processing: read once at mount, then kept current by the socket's events. */
export function useNceStatus(): NceStatus {
  const { subscribeNce } = useNotification();
  const [state, setState] = useState(initialNceState);
  const current = useRef(state);

  useEffect(() => {
    let active = true;
    (async () => {
      try {
        const response = await apiFetch(apiUrl("nce/status"));
        if (!response.ok) return;
        const body = (await response.json()) as Record<string, unknown>;
        if (active) {
          current.current = fromStatus(current.current, body);
          setState(current.current);
        }
      } catch {
        // The events that follow bring the view up to date.
      }
    })();
    return () => {
      active = false;
    };
  }, []);

  // Each event is applied as it arrives: a burst must not collapse into its last event.
  useEffect(
    () =>
      subscribeNce((event) => {
        if (!event.type.startsWith("nce.")) return;
        const applied = applyNceEvent(current.current, event as NceEvent, Date.now());
        current.current = applied.state;
        setState(applied.state);
        if (applied.signal)
          window.dispatchEvent(new CustomEvent(applied.signal, { detail: event }));
      }),
    [subscribeNce],
  );

  const stop = useCallback(async () => {
    try {
      const response = await apiFetch(apiUrl("nce/stop"), { method: "POST" });
      if (!response.ok) console.warn("No se pudo detener el procesamiento:", response.status);
    } catch (error) {
      console.warn("No se pudo detener el procesamiento:", String(error));
    }
  }, []);

  return { ...state, stop };
}
