import { useCallback, useEffect, useRef, useState } from "react";
import type { VoiceSettingsApi } from "./voiceApi";
import type { Qwen3State } from "./voiceSettings";

/** How often a running download or removal is asked about. */
export const QWEN3_POLL_MS = 5000;

export interface Qwen3Engine {
  /** null until the box first answered. */
  state: Qwen3State | null;
  reload(): Promise<void>;
}

/**
 * Qwen3-TTS's state: read at once, then every 5 s while a download or removal runs and never
 * otherwise. A failed read changes nothing and the next one still runs. `onInstalled` hears the
 * turn from not installed to installed, `onRemoved` the turn back.
 */
export function useQwen3Engine(
  api: VoiceSettingsApi,
  events: { onInstalled?(): void; onRemoved?(): void } = {},
): Qwen3Engine {
  const [state, setState] = useState<Qwen3State | null>(null);
  const live = useRef(true);
  const heard = useRef(events);
  heard.current = events;
  const installed = useRef<boolean | null>(null);

  const reload = useCallback(async () => {
    const reply = await api.qwen3();
    if (!live.current || !reply.ok) return;
    const before = installed.current;
    installed.current = reply.value.installed;
    setState(reply.value);
    if (before === false && reply.value.installed) heard.current.onInstalled?.();
    if (before === true && !reply.value.installed) heard.current.onRemoved?.();
  }, [api]);

  useEffect(() => {
    live.current = true;
    void reload();
    return () => {
      live.current = false;
    };
  }, [reload]);

  const running = state?.request != null;
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => void reload(), QWEN3_POLL_MS);
    return () => clearInterval(timer);
  }, [running, reload]);

  return { state, reload };
}
