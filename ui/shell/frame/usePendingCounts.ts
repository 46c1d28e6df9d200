import { useCallback, useEffect, useRef, useState } from "react";
import { apiFetch, apiUrl } from "../client";

export interface PendingCounts {
  pendientes: number;
  perdidos: number;
}

export const COUNTS_EVENT = "v3:conteos";
export const COUNTS_POLL_MS = 30_000;

const count = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/** The box's counters; anything but a number reads as 0. */
export function readPendingCounts(body: unknown): PendingCounts {
  const fields = body && typeof body === "object" ? (body as Record<string, unknown>) : {};
  return { pendientes: count(fields.pendientes), perdidos: count(fields.perdidos) };
}

/**
 * The navigation's counters: asked at mount and at each tab change, every 30 s while the page is
 * visible, when it becomes visible and when a page announces a change; a failure keeps the last.
 */
export function usePendingCounts(tab: string): PendingCounts {
  const [counts, setCounts] = useState<PendingCounts>({ pendientes: 0, perdidos: 0 });
  const mounted = useRef(true);

  const fetchCounts = useCallback(async () => {
    try {
      const response = await apiFetch(apiUrl("pendings/conteo"));
      if (!response.ok) return;
      const next = readPendingCounts(await response.json());
      if (mounted.current) setCounts(next);
    } catch {
      // The next ask brings them up to date; until then the last counts stand.
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    void fetchCounts();
  }, [tab, fetchCounts]);

  useEffect(() => {
    const poll = window.setInterval(() => {
      if (document.visibilityState === "visible") void fetchCounts();
    }, COUNTS_POLL_MS);
    const onVisible = () => {
      if (document.visibilityState === "visible") void fetchCounts();
    };
    const onAnnounced = () => void fetchCounts();
    document.addEventListener("visibilitychange", onVisible);
    window.addEventListener(COUNTS_EVENT, onAnnounced);
    return () => {
      window.clearInterval(poll);
      document.removeEventListener("visibilitychange", onVisible);
      window.removeEventListener(COUNTS_EVENT, onAnnounced);
    };
  }, [fetchCounts]);

  return counts;
}
