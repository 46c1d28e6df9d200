// The ritual's speech as a hook: one engine per mounted ritual, the context resumed whenever the
// user touches the page or comes back to it, and everything stopped when the ritual goes.
import { useCallback, useEffect, useState } from "react";
import { effectiveBase, getApiBase } from "../../shell/client";
import { RitualVoice, type RitualVoiceDeps, type VoiceStatus } from "./ritualVoice";
import { existingAudioContext } from "./audioContext";

export interface RitualVoiceApi {
  speak(text: string, voice?: string): Promise<boolean>;
  prefetch(text: string, voice?: string): void;
  unlock(): void;
  isSpeaking: boolean;
  getAmplitude(): number;
  stopAll(): void;
  lastStatus: VoiceStatus;
  /** Whether speech plays at this moment, read outside a render. */
  speakingNow(): boolean;
}

const defaultDeps = (): Omit<RitualVoiceDeps, "onChange"> => ({
  apiBase: getApiBase,
  boxBase: () => effectiveBase(),
});

export function useRitualVoice(
  voiceId = "em_santa",
  speed = 1,
  deps: Omit<RitualVoiceDeps, "onChange"> = defaultDeps(),
): RitualVoiceApi {
  const [, setTick] = useState(0);
  // One engine for the ritual's life: its cache and queue must outlast every render.
  const [engine] = useState(
    () => new RitualVoice({ ...deps, onChange: () => setTick((n) => n + 1) }),
  );

  useEffect(() => {
    const resume = () => {
      const ctx = existingAudioContext();
      if (ctx && ctx.state === "suspended") ctx.resume().catch(() => undefined);
    };
    const visible = () => {
      if (document.visibilityState === "visible") resume();
    };
    window.addEventListener("pointerdown", resume);
    window.addEventListener("touchstart", resume);
    document.addEventListener("visibilitychange", visible);
    return () => {
      window.removeEventListener("pointerdown", resume);
      window.removeEventListener("touchstart", resume);
      document.removeEventListener("visibilitychange", visible);
      engine.stopAll();
    };
  }, [engine]);

  const speak = useCallback(
    (text: string, voice?: string) => engine.speak(text, voice ?? voiceId, speed),
    [engine, voiceId, speed],
  );
  const prefetch = useCallback(
    (text: string, voice?: string) => engine.prefetch(text, voice ?? voiceId, speed),
    [engine, voiceId, speed],
  );
  const unlock = useCallback(() => engine.unlock(), [engine]);
  const stopAll = useCallback(() => engine.stopAll(), [engine]);
  const getAmplitude = useCallback(() => engine.amplitude(), [engine]);
  const speakingNow = useCallback(() => engine.soundingNow(), [engine]);

  return {
    speak,
    prefetch,
    unlock,
    stopAll,
    getAmplitude,
    speakingNow,
    isSpeaking: engine.speaking,
    lastStatus: engine.status,
  };
}
