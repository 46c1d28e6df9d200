// The level detector's rule over blocks of the microphone on the audio clock: sound that lasts starts
// a clip, the quiet after it (or the clip's age) ends it. It decides only when a clip starts and
// stops; what a clip holds is the box's transcription's to say. Audio time keeps going in a hidden
// window, so the rule holds there too.

/** Samples per block the loudness is measured over. */
export const LOUDNESS_SAMPLES = 256;
/** RMS of the 8-bit samples minus 128 above this is loud. */
export const LOUD_THRESHOLD = 12;
/** Loudness must have begun longer ago than this before a clip starts. */
export const LOUD_BEFORE_CLIP_MS = 250;
/**
 * Quiet for longer than this forgets when loudness began. Speech dips under the threshold for tens
 * of milliseconds between syllables; measured on every block, a single quiet block would cut every
 * spoken name into pieces shorter than 250 ms, and no clip would ever start.
 */
export const QUIET_FORGETS_MS = 150;
/** A quiet block longer than this after the last loud one ends the clip. */
export const QUIET_ENDS_CLIP_MS = 600;
/** Any block once the clip is older than this ends it, so steady noise still gives clips. */
export const LONGEST_CLIP_MS = 3_000;
/** Smaller clips hold no word and are not sent. */
export const SMALLEST_CLIP_BYTES = 400;

export interface LevelTracker {
  /** When the current sound began, or null once it was quiet for long enough with no clip. */
  loudSince: number | null;
  lastLoudAt: number | null;
  /** When the recording clip began, or null while none records. */
  clipSince: number | null;
}

export type LevelAction = "start clip" | "stop clip" | null;

export const QUIET_TRACKER: LevelTracker = { loudSince: null, lastLoudAt: null, clipSince: null };

/**
 * One block's loudness at its audio time. `mayStart` is false while a clip's transcription is in
 * flight, so no second clip starts then.
 */
export function observeLoudness(
  tracker: LevelTracker,
  loudness: number,
  at: number,
  mayStart: boolean,
): { tracker: LevelTracker; action: LevelAction } {
  const loud = loudness > LOUD_THRESHOLD;
  if (tracker.clipSince !== null) {
    const lastLoudAt = loud ? at : tracker.lastLoudAt;
    const old = at - tracker.clipSince > LONGEST_CLIP_MS;
    const quietLongEnough = !loud && lastLoudAt !== null && at - lastLoudAt > QUIET_ENDS_CLIP_MS;
    if (!old && !quietLongEnough) return { tracker: { ...tracker, lastLoudAt }, action: null };
    // A clip cut for its age in the middle of a sound keeps that sound's start: the next clip
    // follows at once. After quiet, the next sound must last again.
    const loudSince = loud ? tracker.loudSince : null;
    return { tracker: { loudSince, lastLoudAt, clipSince: null }, action: "stop clip" };
  }
  if (!loud) {
    const forget = tracker.lastLoudAt === null || at - tracker.lastLoudAt > QUIET_FORGETS_MS;
    return { tracker: forget ? { ...tracker, loudSince: null } : tracker, action: null };
  }
  const loudSince = tracker.loudSince ?? at;
  if (mayStart && at - loudSince > LOUD_BEFORE_CLIP_MS) {
    return { tracker: { loudSince, lastLoudAt: at, clipSince: at }, action: "start clip" };
  }
  return { tracker: { ...tracker, loudSince, lastLoudAt: at }, action: null };
}

/** A stopped clip is worth the box's transcription only past this size. */
export const clipWorthSending = (bytes: number) => bytes > SMALLEST_CLIP_BYTES;

/**
 * The loudness of the last 256 samples of a block, as an analyser's 8-bit samples give it: each
 * float sample quantised to 0..255 around 128, then the RMS of (sample - 128).
 */
export function blockLoudness(samples: ArrayLike<number>): number {
  const from = Math.max(0, samples.length - LOUDNESS_SAMPLES);
  const count = samples.length - from;
  if (count <= 0) return 0;
  let sum = 0;
  for (let i = from; i < samples.length; i += 1) {
    let byte = Math.floor(128 * (samples[i] + 1));
    if (byte < 0) byte = 0;
    else if (byte > 255) byte = 255;
    const value = byte - 128;
    sum += value * value;
  }
  return Math.sqrt(sum / count);
}
