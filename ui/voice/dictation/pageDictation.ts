// The dictation of the main window's page: its microphone, level meter, beeps, the box's
// transcription under the kiosk session's token, the island and the host's paste, armed once on
// "desktop:dictation-toggle".
import { emitIslandAmplitude, emitIslandState, pasteText } from "../../desktop";
import { listen } from "../../platform";
import { kioskFetch } from "../../shell/kiosk";
import { levelFromBins } from "../audioOutput";
import { amplitudeDue } from "../engine/island";
import { levelTap } from "../engine/microphone";
import { microphoneProblemOf, tellMicrophoneProblem } from "../microphoneProblem";
import { startRecording } from "../recording";
import { transcribeRecording } from "../transcription";
import { playBeep } from "./beep";
import {
  Dictation,
  type DictationDeps,
  type DictationIslandState,
  type LevelMeter,
} from "./dictation";

export const DICTATION_TOGGLE_EVENT = "desktop:dictation-toggle";
export const DICTATION_TRANSCRIBE_PATH = "/quick/voice/transcribe";
export const DICTATION_FFT_SIZE = 256;

type LevelSource = typeof levelTap;

const audioContextClass = (): typeof AudioContext =>
  window.AudioContext ??
  (window as unknown as { webkitAudioContext: typeof AudioContext }).webkitAudioContext;

const newContext = () => new (audioContextClass())();

/**
 * The level meter: an analyser on the stream, read on the audio clock's blocks rather than animation
 * frames, which stop while `main` is hidden (as it usually is while the user dictates elsewhere).
 */
export function startLevelMeter(
  stream: MediaStream,
  onLevel: (level: number) => void,
  createContext: () => AudioContext = newContext,
  levelSource: LevelSource = levelTap,
): LevelMeter {
  const context = createContext();
  let stopped = false;
  const stop = () => {
    if (stopped) return;
    stopped = true;
    void context.close().catch(() => undefined);
  };
  try {
    void context.resume().catch(() => undefined);
    const source = context.createMediaStreamSource(stream);
    const analyser = context.createAnalyser();
    analyser.fftSize = DICTATION_FFT_SIZE;
    source.connect(analyser);
    const bins = new Uint8Array(analyser.frequencyBinCount);
    let lastSentAt: number | null = null;
    levelSource(context, source, (_rms, atMs) => {
      if (stopped || !amplitudeDue(lastSentAt, atMs)) return;
      lastSentAt = atMs;
      analyser.getByteFrequencyData(bins);
      onLevel(levelFromBins(bins));
    }).catch(() => undefined);
  } catch (error) {
    stop();
    throw error;
  }
  return { stop };
}

export function pageDictationDeps(): DictationDeps {
  return {
    openMicrophone: () => {
      if (!navigator.mediaDevices?.getUserMedia) return Promise.reject(new Error("sin micrófono"));
      return navigator.mediaDevices.getUserMedia({ audio: true });
    },
    microphoneFailed: (error) => tellMicrophoneProblem(microphoneProblemOf(error)),
    startMeter: (stream, onLevel) => startLevelMeter(stream, onLevel),
    record: (stream) => startRecording(stream),
    beep: (frequencyHz) => playBeep(frequencyHz, newContext),
    now: () => performance.now(),
    islandState: emitIslandState,
    islandLevel: emitIslandAmplitude,
    transcribe: (audio) =>
      transcribeRecording({
        audio,
        stem: "recording",
        language: "es",
        path: DICTATION_TRANSCRIBE_PATH,
        fetcher: kioskFetch,
      }),
    paste: pasteText,
  };
}

let armed = false;
let armedDictation: Dictation | null = null;

/**
 * What the page's dictation has the island show now, or null while the island shows the voice
 * engine: an island that says hello mid-dictation is answered with this, not the engine's idle.
 */
export const dictationOnIsland = (): DictationIslandState | null =>
  armedDictation?.islandShows ?? null;

/** Listens to the dictation hotkey, once per page; the desktop agent calls it inside the host. */
export function armDictationToggle(deps: DictationDeps = pageDictationDeps()): void {
  if (armed) return;
  armed = true;
  const dictation = new Dictation(deps);
  armedDictation = dictation;
  listen(DICTATION_TOGGLE_EVENT, () => void dictation.toggle()).catch(() => {
    armed = false;
  });
}
