// Everything the voice engine reaches outside itself, so the whole engine runs under tests with a fake
// clock, a scripted microphone and the fake box.
import type { Fetcher } from "../speechQueue";
import type { StageFile } from "./stream";

export interface EngineClock {
  /** The page's high-resolution clock in ms (turn ids, attachment ids). */
  now(): number;
  /** Epoch ms (when a conversation ended, the chat request's time). */
  epochNow(): number;
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

/** One running recording of the microphone. */
export interface MicRecording {
  /** Ends the recording; `onStop` of its `record` call gets the audio. */
  stop(): void;
}

export interface RecordingHandlers {
  /** One block's RMS (samples normalised to -1..1) at its time on the audio clock, in ms. */
  onLevel(rms: number, atMs: number): void;
  onStop(audio: Blob): void;
}

export interface Microphone {
  /**
   * Opens the microphone once; later calls reuse it. False when it was refused. `byUser` false: a
   * detector listening on its own asks, and a failure is not put in front of the user's screen.
   */
  open(options?: { byUser?: boolean }): Promise<boolean>;
  /** The audio clock now, in ms; the start of a recording is measured on it. */
  audioNow(): number;
  /**
   * A recording heard nothing at all: the next open, once nothing records, asks for a stream anew.
   * A stream the sound server took away (its source output killed) stays live and gives silence.
   */
  heardNothing?(): void;
  /** Starts recording the open microphone; null when the recorder cannot start. */
  record(handlers: RecordingHandlers): MicRecording | null;
  /** 0..1, the microphone's level now. */
  level(): number;
  /** Called on every level block while the microphone is open, recording or not. */
  onBlock(listener: ((atMs: number) => void) | null): void;
  /**
   * The level detectors' feed: every block's loudness (RMS of its last 256 samples as 8-bit values
   * minus 128) at its audio time. A microphone without it gives them nothing to hear.
   */
  onLoudness?(listener: ((loudness: number, atMs: number) => void) | null): void;
  /** Stops the tracks and closes the audio context. */
  close(): void;
}

/** The speech output's part the engine drives. */
export interface EngineSpeech {
  addToQueue(base64Wav: string): void;
  markStreamFinished(): void;
  setOnQueueEmpty(callback: (() => void) | null): void;
  stop(): void;
  play(text: string): Promise<void>;
  getTTSAmplitude(): number;
}

export interface PlayingWav {
  /** Settles when the clip ended, failed or could not start. */
  done: Promise<void>;
  stop(): void;
}

export interface StageRoute {
  handled: boolean;
  /** The file in focus and where in it the user is ({page} or {time}), for the chat request. */
  focus?: { relPath: string; view?: Record<string, number> } | null;
}

/** The stage: voice commands for the file it shows, and what an answer puts on it. */
export interface EngineStage {
  route(text: string, assistantName: string): Promise<StageRoute>;
  show(kind: "file" | "grid" | "series", payload: StageFile | StageFile[]): void;
}

/** The wake-word and stop-word detectors; they start and stop with the engine's phases. */
export interface EngineDetectors {
  startWake(): void;
  stopWake(): void;
  startStopWords(): void;
  stopStopWords(): void;
  /** The user started a turn: a microphone refused before may be asked for again. */
  userStartedTurn(): void;
}

/** What the engine reads afresh on every turn. */
export interface EngineSettings {
  assistantName: string;
  language: string;
  voice: string;
  think: boolean;
}

export interface EnginePaths {
  transcribe: string;
  chat: string;
}

export interface VoiceEnginePort {
  clock: EngineClock;
  fetcher: Fetcher;
  /** The full URL of a path under the box's API root. */
  url(path: string): string;
  paths: () => EnginePaths;
  settings: () => EngineSettings;
  microphone: Microphone;
  speech: EngineSpeech;
  /** Decodes and plays a Base64 WAV; null when it does not decode. */
  playWav(base64: string): PlayingWav | null;
  chimes: { start(): void; end(): void };
  /** Raises a window event of the main window. */
  emit(name: string, detail?: unknown): void;
  stage: EngineStage;
  detectors: EngineDetectors;
  /** The system's IANA time zone. */
  timeZone(): string;
  log: Pick<Console, "warn" | "info">;
}

export const NO_STAGE: EngineStage = {
  route: async () => ({ handled: false }),
  show: () => undefined,
};

export const NO_DETECTORS: EngineDetectors = {
  startWake: () => undefined,
  stopWake: () => undefined,
  startStopWords: () => undefined,
  stopStopWords: () => undefined,
  userStartedTurn: () => undefined,
};
