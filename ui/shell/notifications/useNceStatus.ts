import { useCallback, useEffect, useRef, useState } from "react";
import { boxExchange } from "../client";
import { ReadFailure, useBoxQuery } from "../kit";
import { applyNceEvent, fromStatus, initialNceState, type NceEvent, type NceState } from "./nce";
import { useNotification } from "./NotificationProvider";

/** What the voice engine shows while the nightly processing keeps it busy. */
export const NCE_BUSY_LABEL = "En procesamiento · vuelve en unos minutos";

export interface NceStatus extends NceState {
  stop(): Promise<void>;
}

async function readStatus(): Promise<Record<string, unknown>> {
  const reply = await boxExchange("nce/status");
  if (!reply.ok) throw new ReadFailure(`Error ${reply.status}`);
  return reply.value as Record<string, unknown>;
}

/** The nightly processing: read once at mount, then kept current by the socket's events. */
export function useNceStatus(): NceStatus {
  const { subscribeNce } = useNotification();
  const [state, setState] = useState(initialNceState);
  const current = useRef(state);

  // A status that fails to read is left to the events that follow to bring the view up to date.
  const status = useBoxQuery({ key: ["nce", "status"], read: readStatus }).data;
  useEffect(() => {
    if (!status) return;
    current.current = fromStatus(current.current, status);
    setState(current.current);
  }, [status]);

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
    const reply = await boxExchange("nce/stop", { method: "POST", answer: "text" });
    if (!reply.ok) {
      console.warn(
        "No se pudo detener el procesamiento:",
        reply.kind === "refused" ? reply.status : reply.kind,
      );
    }
  }, []);

  return { ...state, stop };
}
