// The voice conversation's timing rules as plain functions: the room's calibrated threshold, the
// level of one buffer and whether the silence so far ends the utterance.

export const CALIBRATION_MS = 1_000;
export const CALIBRATION_EVERY_MS = 50;
export const LEVEL_EVERY_MS = 100;
/** Silence at the start of listening is not counted: the user needs a moment to begin. */
export const GRACE_MS = 500;
export const SILENCE_ENDS_MS = 1_500;
export const LOWEST_THRESHOLD = 6;
export const CONVERSATION_FFT_SIZE = 2048;

/** Twice the room's average level, never under 6 (6 when nothing was measured). */
export function silenceThreshold(samples: readonly number[]): number {
  if (samples.length === 0) return LOWEST_THRESHOLD;
  const average = samples.reduce((sum, level) => sum + level, 0) / samples.length;
  return Math.max(2 * average, LOWEST_THRESHOLD);
}

/** The RMS of 8-bit time-domain samples around their midpoint 128. */
export function timeDomainLevel(samples: ArrayLike<number>): number {
  if (samples.length === 0) return 0;
  let sum = 0;
  for (let i = 0; i < samples.length; i += 1) {
    const centred = samples[i] - 128;
    sum += centred * centred;
  }
  return Math.sqrt(sum / samples.length);
}

/**
 * The silence after one level test: counted in steps of the test period once the grace is over,
 * reset by any level at or above the threshold.
 */
export function nextSilence(
  silenceMs: number,
  level: number,
  threshold: number,
  listeningForMs: number,
): number {
  if (level >= threshold) return 0;
  return listeningForMs > GRACE_MS ? silenceMs + LEVEL_EVERY_MS : silenceMs;
}

export const utteranceEnded = (silenceMs: number) => silenceMs >= SILENCE_ENDS_MS;
