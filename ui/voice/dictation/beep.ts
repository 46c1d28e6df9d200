// The dictation's two beeps: one short sine tone each, on an audio context of its own that is closed
// once the tone has ended.

const FLOOR = 0.0001;
const PEAK = 0.18;
const RISE_S = 0.02;
const FALL_S = 0.18;
const STOP_S = 0.2;

/** Plays one beep; a page without Web Audio, or one that refuses the tone, stays silent. */
export function playBeep(frequencyHz: number, createContext: () => AudioContext): void {
  let context: AudioContext;
  try {
    context = createContext();
  } catch {
    return;
  }
  const close = () => void context.close().catch(() => undefined);
  try {
    // Pressed as a hotkey, with no click on the page: a context that starts suspended is woken.
    void context.resume().catch(() => undefined);
    const start = context.currentTime;
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.type = "sine";
    oscillator.frequency.value = frequencyHz;
    gain.gain.setValueAtTime(FLOOR, start);
    gain.gain.exponentialRampToValueAtTime(PEAK, start + RISE_S);
    gain.gain.exponentialRampToValueAtTime(FLOOR, start + FALL_S);
    oscillator.connect(gain).connect(context.destination);
    oscillator.onended = close;
    oscillator.start(start);
    oscillator.stop(start + STOP_S);
  } catch {
    close();
  }
}
