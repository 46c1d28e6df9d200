// The briefing record being edited: read once, every change shown at once and the whole record
// written back 450 ms after the last one, one write at a time. Nothing is written until the
// record was read, so a box that could not be read never gets defaults over the user's settings.
import { useCallback, useEffect, useRef, useState } from "react";
import { callBox, type Fetcher } from "../common/request";
import { briefingOf, DEFAULT_BRIEFING, type BriefingSettings } from "./briefing";

export const SAVE_DELAY_MS = 450;
export const SAVED_MS = 1800;

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const windowTimers: Timers = {
  setTimeout: (callback, ms) => window.setTimeout(callback, ms),
  clearTimeout: (handle) => window.clearTimeout(handle as number),
};

export type LoadState = "loading" | "loaded" | "failed";

export function useBriefing(request: Fetcher, timers: Timers) {
  const [settings, setSettings] = useState<BriefingSettings>(DEFAULT_BRIEFING);
  const [load, setLoad] = useState<LoadState>("loading");
  const [loadError, setLoadError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const latest = useRef(settings);
  const loaded = useRef(false);
  const pending = useRef<unknown>(null);
  const savedTimer = useRef<unknown>(null);
  const inFlight = useRef(false);
  const dirty = useRef(false);
  const mounted = useRef(true);

  const read = useCallback(async () => {
    setLoad("loading");
    const answer = await callBox(request, "GET", "briefing/settings");
    if (!mounted.current) return;
    if (answer.ok) {
      const record = briefingOf(answer.value);
      latest.current = record;
      loaded.current = true;
      setSettings(record);
      setLoad("loaded");
      setLoadError(null);
    } else {
      setLoad("failed");
      setLoadError(answer.text ?? "No pude cargar la configuración");
    }
  }, [request]);

  useEffect(() => {
    mounted.current = true;
    void read();
    return () => {
      mounted.current = false;
      if (pending.current !== null) timers.clearTimeout(pending.current);
      if (savedTimer.current !== null) timers.clearTimeout(savedTimer.current);
    };
  }, [read, timers]);

  // One write at a time: changes made meanwhile go out, as the latest state, once it answered.
  const flush = useCallback(async () => {
    if (inFlight.current || !dirty.current || !loaded.current) return;
    inFlight.current = true;
    dirty.current = false;
    setSaving(true);
    const answer = await callBox(request, "PUT", "briefing/settings", latest.current);
    inFlight.current = false;
    if (!mounted.current) return;
    setSaving(false);
    if (answer.ok) {
      setSaveError(null);
      if (!dirty.current) {
        const record = briefingOf(answer.value ?? latest.current);
        latest.current = record;
        setSettings(record);
      }
      setSaved(true);
      if (savedTimer.current !== null) timers.clearTimeout(savedTimer.current);
      savedTimer.current = timers.setTimeout(() => setSaved(false), SAVED_MS);
    } else {
      setSaveError(answer.text ?? (answer.status ? `Error ${answer.status}` : "Error al guardar"));
    }
    if (dirty.current && pending.current === null) void flush();
  }, [request, timers]);

  const change = useCallback(
    (apply: (draft: BriefingSettings) => void) => {
      if (!loaded.current) return;
      const draft = structuredClone(latest.current);
      apply(draft);
      latest.current = draft;
      dirty.current = true;
      setSettings(draft);
      if (pending.current !== null) timers.clearTimeout(pending.current);
      pending.current = timers.setTimeout(() => {
        pending.current = null;
        void flush();
      }, SAVE_DELAY_MS);
    },
    [flush, timers],
  );

  return { settings, load, loadError, reload: read, change, saving, saved, saveError };
}
