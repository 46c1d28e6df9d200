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
  const { lastNceEvent } = useNotification();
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

  useEffect(() => {
    if (!lastNceEvent || !lastNceEvent.type.startsWith("nce.")) return;
    const { state: next, signal } = applyNceEvent(
      current.current,
      lastNceEvent as NceEvent,
      Date.now(),
    );
    current.current = next;
    setState(next);
    if (signal) window.dispatchEvent(new CustomEvent(signal, { detail: lastNceEvent }));
  }, [lastNceEvent]);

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
