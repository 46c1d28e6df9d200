// When an utterance is over, decided per block of microphone samples on the audio clock: a hidden
// window gets no animation frames and throttles its timers, but its audio keeps running.

/** RMS of the samples normalised to -1..1 above this is speech. */
export const SPEECH_THRESHOLD = 0.025;
/** Silence after speech longer than this ends the utterance. */
export const SILENCE_AFTER_SPEECH_MS = 1_500;
/** No speech at all for longer than this since the recording started. */
export const NO_SPEECH_MS = 7_000;

/** The level tap's processor name, and the samples per level block (the analyser's window). */
export const LEVEL_PROCESSOR = "velmora-level";
export const LEVEL_BLOCK = 512;

export interface SpeechTracker {
  startedAt: number;
  heard: boolean;
  /** The audio time silence began after speech, or null while speaking. */
  silentSince: number | null;
}

export type SpeechVerdict = "going on" | "silence after speech" | "no speech";

export const startTracking = (at: number): SpeechTracker => ({
  startedAt: at,
  heard: false,
  silentSince: null,
});

/** Takes one block's level at its audio time; the new tracker and what the recording should do. */
export function observeLevel(
  tracker: SpeechTracker,
  rms: number,
  at: number,
): { tracker: SpeechTracker; verdict: SpeechVerdict } {
  if (rms > SPEECH_THRESHOLD) {
    return { tracker: { ...tracker, heard: true, silentSince: null }, verdict: "going on" };
  }
  if (tracker.heard) {
    const silentSince = tracker.silentSince ?? at;
    const next = { ...tracker, silentSince };
    return {
      tracker: next,
      verdict: at - silentSince > SILENCE_AFTER_SPEECH_MS ? "silence after speech" : "going on",
    };
  }
  return {
    tracker,
    verdict: at - tracker.startedAt > NO_SPEECH_MS ? "no speech" : "going on",
  };
}

/**
 * The RMS of one block as the analyser's 8-bit samples give it: each float sample is first
 * quantised the way the analyser does (128 + 128 x, clamped to 0..255), then (b - 128) / 128.
 */
export function blockLevel(samples: ArrayLike<number>): number {
  const count = samples.length;
  if (count === 0) return 0;
  let sum = 0;
  for (let i = 0; i < count; i += 1) {
    let byte = Math.floor(128 * (samples[i] + 1));
    if (byte < 0) byte = 0;
    else if (byte > 255) byte = 255;
    const value = (byte - 128) / 128;
    sum += value * value;
  }
  return Math.sqrt(sum / count);
}
