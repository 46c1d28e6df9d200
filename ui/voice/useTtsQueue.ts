import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { apiFetch, apiUrl } from "../shell/client";
import { createPageAudioOutput, type AudioOutput } from "./audioOutput";
import { SpeechQueue, type Fetcher, type SpeechQueueState } from "./speechQueue";
import { useSilentMode } from "./useSilentMode";

export const DEFAULT_SYNTHESIZE_PATH = "/voice/synthesize";

export interface TtsQueueOptions {
  /** The request function: `apiFetch` for a signed-in screen, `kioskFetch` for the kiosk pages. */
  fetcher?: Fetcher;
  synthesizePath?: string;
  /** The device's voice mute: while true nothing is spoken. */
  muted?: boolean;
  /** The speakers; the page's own by default. */
  output?: () => AudioOutput;
}

export interface TtsQueue extends SpeechQueueState {
  /** Kept for the chat screens; the queue itself never reads it. */
  autoPlay: boolean;
  setAutoPlay(value: boolean): void;
  play(text: string, index?: number): Promise<void>;
  addToQueue(base64Wav: string): void;
  stop(): void;
  setOnQueueEmpty(callback: (() => void) | null): void;
  markStreamFinished(): void;
  getTTSAmplitude(): number;
}

/** A speech queue for one screen, quiet while the box's silent mode or the voice mute holds. */
export function useTtsQueue(options: TtsQueueOptions = {}): TtsQueue {
  const { fetcher = apiFetch, synthesizePath = DEFAULT_SYNTHESIZE_PATH, muted = false } = options;
  const silent = useSilentMode();
  const quiet = silent.engaged || muted;
  const latest = useRef({ fetcher, synthesizePath, quiet });
  latest.current = { fetcher, synthesizePath, quiet };
  const makeOutput = options.output;

  const [queue] = useState(
    () =>
      new SpeechQueue({
        fetcher: (url, init) => latest.current.fetcher(url, init),
        synthesizeUrl: () => apiUrl(latest.current.synthesizePath),
        isQuiet: () => latest.current.quiet,
        output: makeOutput ? makeOutput() : createPageAudioOutput(),
      }),
  );
  const state = useSyncExternalStore(queue.subscribe, queue.getState);
  const [autoPlay, setAutoPlayState] = useState(false);
  const setAutoPlay = useCallback((value: boolean) => setAutoPlayState(value), []);

  // Whatever plays when the voice is muted or the box falls silent is cut at once.
  useEffect(() => {
    if (quiet) queue.stop();
  }, [quiet, queue]);

  useEffect(() => () => queue.dispose(), [queue]);

  return useMemo(
    () => ({
      ...state,
      autoPlay,
      setAutoPlay,
      play: queue.play,
      addToQueue: queue.addToQueue,
      stop: queue.stop,
      setOnQueueEmpty: queue.setOnQueueEmpty,
      markStreamFinished: queue.markStreamFinished,
      getTTSAmplitude: queue.getTTSAmplitude,
    }),
    [state, autoPlay, setAutoPlay, queue],
  );
}
