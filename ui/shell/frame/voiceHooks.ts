// Glue the shells share between the voice and what they show of it.
import { useCallback, useEffect, useRef, useState } from "react";
import { NCE_BUSY_LABEL, type NceStatus } from "../notifications";
import { playRemNotice, useVoice, useVoiceBusySource, useVoiceBusyState } from "../../voice";
import type { VoiceState } from "../../voice";

/** True for `ms` after a turn ended with an answer, until the engine leaves idle again. */
export function useAfterAnswer(state: VoiceState, response: string, ms: number): boolean {
  const [holding, setHolding] = useState(false);
  const last = useRef(state);
  useEffect(() => {
    const before = last.current;
    last.current = state;
    if (state !== "idle") {
      setHolding(false);
      return;
    }
    if (before !== "speaking" || response === "") return;
    setHolding(true);
    const timer = window.setTimeout(() => setHolding(false), ms);
    return () => window.clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the answer is read as the turn ends; later edits to it do not restart the hold
  }, [state, ms]);
  return holding;
}

/** Keeps a view mounted while it fades out; `shown` drives its opacity. */
export function useFade(visible: boolean, ms: number): { mounted: boolean; shown: boolean } {
  const [mounted, setMounted] = useState(visible);
  const [shown, setShown] = useState(visible);
  useEffect(() => {
    if (visible) {
      setMounted(true);
      // One frame at zero opacity first, so the fade in has somewhere to start from.
      const frame = window.requestAnimationFrame(() => setShown(true));
      return () => window.cancelAnimationFrame(frame);
    }
    setShown(false);
    const timer = window.setTimeout(() => setMounted(false), ms);
    return () => window.clearTimeout(timer);
  }, [visible, ms]);
  return { mounted, shown };
}

/** The box's nightly processing counts as a voice source while it runs; "Detener" stops it. */
export function useNceVoiceSource(nce: NceStatus): void {
  useVoiceBusySource("nce", NCE_BUSY_LABEL, nce.isRunning, () => void nce.stop());
}

export interface OrbTalk {
  title: string;
  /** Changes on every touch refused because another source holds the voice. */
  pulse: number;
  onClick(): void;
}

/**
 * The brand orb as a talk button: while another source holds the voice a touch only pulses and
 * plays the REM notice; an idle engine starts listening.
 */
export function useOrbTalk(agentName: string): OrbTalk {
  const voice = useVoice();
  const busy = useVoiceBusyState();
  const [pulse, setPulse] = useState(0);
  const { externalBusy } = busy;
  const { state, startListening } = voice;
  const onClick = useCallback(() => {
    if (externalBusy) {
      setPulse((count) => count + 1);
      playRemNotice();
      return;
    }
    if (state === "idle") void startListening();
  }, [externalBusy, state, startListening]);
  const title =
    busy.isBusy && busy.busyLabel ? `${busy.busyLabel}…` : `Toca para hablarle a ${agentName}`;
  return { title, pulse, onClick };
}

const NARROW_QUERY = "(max-width: 768px)";

/** Windows 768 px wide and narrower. */
export function useNarrowWindow(): boolean {
  const query = () =>
    typeof window.matchMedia === "function" ? window.matchMedia(NARROW_QUERY) : null;
  const [narrow, setNarrow] = useState(() => query()?.matches ?? false);
  useEffect(() => {
    const list = query();
    if (!list) return;
    const onChange = () => setNarrow(list.matches);
    onChange();
    list.addEventListener("change", onChange);
    return () => list.removeEventListener("change", onChange);
  }, []);
  return narrow;
}
