// The voice engine's two chimes: a rising pair when listening starts, a falling pair when the
// conversation ends. Each plays on a fresh audio context, closed once its tones have died away.

export interface Chime {
  /** Tone frequencies in Hz and their starts in seconds after the chime begins. */
  tones: readonly { frequency: number; at: number }[];
  peak: number;
  /** Seconds from a tone's start: rising to the peak, decayed to the floor, silenced. */
  riseEnd: number;
  fallEnd: number;
  stopAt: number;
  closeAfterMs: number;
}

const FLOOR = 0.001;

export const START_CHIME: Chime = {
  tones: [
    { frequency: 523.25, at: 0 },
    { frequency: 659.25, at: 0.1 },
  ],
  peak: 0.3,
  riseEnd: 0.02,
  fallEnd: 0.22,
  stopAt: 0.25,
  closeAfterMs: 700,
};

export const END_CHIME: Chime = {
  tones: [
    { frequency: 659.25, at: 0 },
    { frequency: 523.25, at: 0.12 },
  ],
  peak: 0.25,
  riseEnd: 0.02,
  fallEnd: 0.18,
  stopAt: 0.22,
  closeAfterMs: 600,
};

function newContext(): AudioContext {
  const Constructor =
    window.AudioContext ??
    (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  if (!Constructor) throw new Error("sin Web Audio");
  return new Constructor();
}

/** Plays one chime; a page without Web Audio stays silent. */
export function playChime(chime: Chime, createContext: () => AudioContext = newContext): void {
  let context: AudioContext;
  try {
    context = createContext();
  } catch {
    return;
  }
  try {
    const start = context.currentTime;
    for (const tone of chime.tones) {
      const at = start + tone.at;
      const oscillator = context.createOscillator();
      const gain = context.createGain();
      oscillator.type = "sine";
      oscillator.frequency.value = tone.frequency;
      gain.gain.setValueAtTime(0, at);
      gain.gain.linearRampToValueAtTime(chime.peak, at + chime.riseEnd);
      gain.gain.exponentialRampToValueAtTime(FLOOR, at + chime.fallEnd);
      oscillator.connect(gain).connect(context.destination);
      oscillator.start(at);
      oscillator.stop(at + chime.stopAt);
    }
  } catch {
    // A context that refuses a node plays what it took; it is closed all the same.
  }
  setTimeout(() => void context.close().catch(() => undefined), chime.closeAfterMs);
}

export const playStartChime = (): void => playChime(START_CHIME);
export const playEndChime = (): void => playChime(END_CHIME);
