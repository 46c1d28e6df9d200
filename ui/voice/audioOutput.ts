// The speakers behind one small seam, so the speech queue's order and timing run under tests
// without a browser. The page form plays each clip from a `blob:` URL in an audio element: the
// desktop host's web view cannot play audio served from the app's own scheme.

/** How a clip's playback settled: played out, failed to decode, refused by the browser, or cut. */
export type ClipEnd = "ended" | "error" | "refused" | "stopped";

export interface PlayingClip {
  /** Settles once, never rejects. */
  readonly done: Promise<ClipEnd>;
  /** Cuts the clip short; `done` settles with "stopped" unless it already settled. */
  stop(): void;
}

export interface AudioOutput {
  /** Plays one clip; a metered clip passes the level meter on its way to the speakers. */
  play(url: string, metered: boolean): PlayingClip;
  /** Loads a clip that plays next, so it starts without a pause when its turn comes. */
  prepare?(url: string): void;
  /** Drops a prepared clip that will not play after all. */
  forget?(url: string): void;
  /** 0..1, the level of what passes the meter now; 0 without a meter. */
  level(): number;
  /** Gives back the audio device; the next metered clip sets it up again. */
  release(): void;
}

/** The analyser's settings: 128 bins, smoothed enough that the orb does not flicker. */
export const METER_FFT_SIZE = 256;
export const METER_SMOOTHING = 0.8;
/** Some audio devices fall asleep after a while of silence and clip the next answer's start. */
export const KEEP_AWAKE_EVERY_MS = 45_000;
export const KEEP_AWAKE_TONE_SECONDS = 0.1;
export const KEEP_AWAKE_GAIN = 0.0000001;
const WAKING_EVENTS = ["click", "keydown", "touchstart"] as const;

/** The output level the orb shows: the bins' mean over full scale, amplified six times, at most 1. */
export function levelFromBins(bins: ArrayLike<number>): number {
  if (bins.length === 0) return 0;
  let sum = 0;
  for (let i = 0; i < bins.length; i += 1) sum += bins[i];
  return Math.min(1, (sum / (bins.length * 255)) * 6);
}

/** A browser that refuses to start playback without a user's gesture says so by this name. */
const isRefusal = (error: unknown) =>
  typeof error === "object" &&
  error !== null &&
  (error as { name?: unknown }).name === "NotAllowedError";

/** Plays one URL in the given element; the returned clip settles on end, error, refusal or stop. */
export function playInElement(audio: HTMLAudioElement, url: string): PlayingClip {
  let settle: (end: ClipEnd) => void = () => undefined;
  const done = new Promise<ClipEnd>((resolve) => {
    let settled = false;
    settle = (end) => {
      if (settled) return;
      settled = true;
      audio.onended = null;
      audio.onerror = null;
      resolve(end);
    };
  });
  audio.onended = () => settle("ended");
  audio.onerror = () => settle("error");
  try {
    // A prepared element already holds its URL; setting it again would load it anew.
    if (audio.src !== url) audio.src = url;
    const started = audio.play();
    // Old engines return nothing from play(); their failures arrive as error events.
    if (started) started.catch((error: unknown) => settle(isRefusal(error) ? "refused" : "error"));
  } catch (error) {
    settle(isRefusal(error) ? "refused" : "error");
  }
  return {
    done,
    stop() {
      try {
        audio.pause();
      } catch {
        // An element that never started has nothing to pause.
      }
      settle("stopped");
    },
  };
}

/** One clip in a fresh audio element, not metered: the REM notice and other one-off sounds. */
export function playUrl(url: string): PlayingClip {
  return playInElement(new Audio(), url);
}

export interface PageAudioOptions {
  createContext?: () => AudioContext;
  createElement?: () => HTMLAudioElement;
  /** Where the page's clicks, keys and touches are heard. */
  target?: EventTarget;
}

function defaultContext(): AudioContext {
  const Constructor =
    window.AudioContext ??
    (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  if (!Constructor) throw new Error("sin Web Audio");
  return new Constructor();
}

/** The page's speakers: one audio context with its analyser, made when the first metered clip plays. */
export function createPageAudioOutput(options: PageAudioOptions = {}): AudioOutput {
  const createContext = options.createContext ?? defaultContext;
  const createElement = options.createElement ?? (() => new Audio());
  const target = options.target ?? window;
  let context: AudioContext | null = null;
  let analyser: AnalyserNode | null = null;
  let unavailable = false;
  let keepAwake: ReturnType<typeof setInterval> | null = null;
  let bins: Uint8Array<ArrayBuffer> | null = null;
  const prepared = new Map<string, HTMLAudioElement>();

  const resume = () => {
    if (context?.state === "suspended") context.resume().catch(() => undefined);
  };

  const playInaudibleTone = () => {
    if (!context || context.state !== "running") return;
    try {
      const oscillator = context.createOscillator();
      const gain = context.createGain();
      gain.gain.value = KEEP_AWAKE_GAIN;
      oscillator.connect(gain).connect(context.destination);
      const now = context.currentTime;
      oscillator.start(now);
      oscillator.stop(now + KEEP_AWAKE_TONE_SECONDS);
      oscillator.onended = () => gain.disconnect();
    } catch {
      // A device that cannot take the tone will wake with the next clip instead.
    }
  };

  function meter(): AnalyserNode | null {
    if (analyser) {
      resume();
      return analyser;
    }
    if (unavailable) return null;
    try {
      context = createContext();
      analyser = context.createAnalyser();
      analyser.fftSize = METER_FFT_SIZE;
      analyser.smoothingTimeConstant = METER_SMOOTHING;
      analyser.connect(context.destination);
      bins = new Uint8Array(analyser.frequencyBinCount);
    } catch (error) {
      console.warn("Sin medidor de voz; el audio suena igual:", String(error));
      unavailable = true;
      context = null;
      analyser = null;
      return null;
    }
    for (const name of WAKING_EVENTS) target.addEventListener(name, resume, { passive: true });
    keepAwake = setInterval(playInaudibleTone, KEEP_AWAKE_EVERY_MS);
    resume();
    return analyser;
  }

  return {
    prepare(url) {
      if (prepared.has(url)) return;
      const audio = createElement();
      audio.preload = "auto";
      audio.src = url;
      prepared.set(url, audio);
    },
    forget(url) {
      prepared.get(url)?.removeAttribute("src");
      prepared.delete(url);
    },
    play(url, metered) {
      const audio = prepared.get(url) ?? createElement();
      prepared.delete(url);
      const into = metered ? meter() : null;
      let source: MediaElementAudioSourceNode | null = null;
      if (into && context) {
        try {
          source = context.createMediaElementSource(audio);
          source.connect(into);
        } catch (error) {
          // The element then plays straight to the speakers, unmeasured.
          console.warn("El audio no pasa por el medidor:", String(error));
          source = null;
        }
      }
      const clip = playInElement(audio, url);
      void clip.done.then(() => source?.disconnect());
      return clip;
    },
    level() {
      if (!analyser || !bins) return 0;
      analyser.getByteFrequencyData(bins);
      return levelFromBins(bins);
    },
    release() {
      for (const audio of prepared.values()) audio.removeAttribute("src");
      prepared.clear();
      if (keepAwake !== null) clearInterval(keepAwake);
      keepAwake = null;
      for (const name of WAKING_EVENTS) target.removeEventListener(name, resume);
      const closing = context;
      context = null;
      analyser = null;
      bins = null;
      unavailable = false;
      closing?.close().catch(() => undefined);
    },
  };
}
