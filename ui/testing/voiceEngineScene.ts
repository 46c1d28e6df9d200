// The voice engine under test: the fake box signed in as Ana over real sockets, the engine's own
// timers fired by the test, and a microphone, speech output and chimes that write down what they
// were asked, so a test speaks levels into the microphone at chosen audio times.
import { expect, vi } from "vitest";
import { apiFetch, apiUrl } from "../shell/client";
import { manualTimers } from "./manualTimers";
import type { Fetcher } from "../voice/speechQueue";
import { transcribeRecording } from "../voice/transcription";
import { VoiceDetectors } from "../voice/engine/detectors";
import { VoiceEngine } from "../voice/engine/engine";
import type {
  EngineStage,
  MicRecording,
  RecordingHandlers,
  VoiceEnginePort,
} from "../voice/engine/port";
import type { RecognizerFactory } from "../voice/engine/recognizer";

export interface SceneOptions {
  fetcher?: Fetcher;
  micOpens?: boolean;
  /** The recorder's real type. */
  recorderType?: string;
  stage?: EngineStage;
  /**
   * The engine's own wake and stop-word detectors over this microphone and the fake box, in place
   * of a log of their calls; with a recognizer where the test gives one.
   */
  detectors?: { recognizer?: RecognizerFactory | null; canAcceptWake?: () => boolean };
}

export function engineScene(options: SceneOptions = {}) {
  const timers = manualTimers();
  const log: string[] = [];
  const events: { name: string; detail: unknown }[] = [];
  const queued: string[] = [];
  let onQueueEmpty: (() => void) | null = null;
  let recording: RecordingHandlers | null = null;
  let recordings = 0;
  let played = 0;
  let clockMs = 1000;
  let audioMs = 0;
  let loudness: ((loudness: number, atMs: number) => void) | null = null;
  // The detectors call the engine back, so they reach it once it exists.
  let created: VoiceEngine | null = null;
  const settings = { assistantName: "Velmora", language: "es", voice: "em_santa", think: false };

  const port: VoiceEnginePort = {
    clock: {
      now: () => clockMs,
      epochNow: () => Date.UTC(2026, 0, 5, 10, 0, 0),
      setTimeout: timers.setTimeout,
      clearTimeout: timers.clearTimeout,
    },
    fetcher: options.fetcher ?? apiFetch,
    url: apiUrl,
    paths: () => ({ transcribe: "/voice/transcribe", chat: "/chat/stream" }),
    settings: () => settings,
    microphone: {
      open: async () => {
        log.push("mic open");
        return options.micOpens ?? true;
      },
      audioNow: () => audioMs,
      heardNothing: () => log.push("heard nothing"),
      record(handlers): MicRecording {
        recordings += 1;
        log.push("record");
        recording = handlers;
        let stopped = false;
        return {
          stop() {
            if (stopped) return;
            stopped = true;
            log.push("recorder stop");
            if (recording === handlers) recording = null;
            handlers.onStop(
              new Blob([new Uint8Array(600)], { type: options.recorderType ?? "audio/webm" }),
            );
          },
        };
      },
      level: () => 0.5,
      onBlock: () => undefined,
      onLoudness: (listener) => {
        loudness = listener;
      },
      close: () => log.push("mic close"),
    },
    speech: {
      addToQueue: (wav) => queued.push(wav),
      markStreamFinished: () => {
        log.push("stream finished");
      },
      setOnQueueEmpty: (callback) => {
        onQueueEmpty = callback;
      },
      stop: () => log.push("speech stop"),
      play: async (text) => {
        log.push(`play ${text}`);
      },
      getTTSAmplitude: () => 0.25,
    },
    playWav: (base64) =>
      base64 === "no-wav"
        ? null
        : { done: new Promise<void>((resolve) => (finishWav = resolve)), stop: () => undefined },
    chimes: { start: () => log.push("start chime"), end: () => log.push("end chime") },
    emit: (name, detail) => events.push({ name, detail }),
    stage: options.stage ?? { route: async () => ({ handled: false }), show: () => undefined },
    detectors: {
      startWake: () => log.push("wake on"),
      stopWake: () => log.push("wake off"),
      startStopWords: () => undefined,
      stopStopWords: () => undefined,
      userStartedTurn: () => undefined,
    },
    timeZone: () => "America/Mexico_City",
    log: { warn: () => undefined, info: () => undefined },
  };
  let finishWav: () => void = () => undefined;
  if (options.detectors) {
    const given = options.detectors;
    const running = () => created as VoiceEngine;
    port.detectors = new VoiceDetectors({
      clock: port.clock,
      microphone: port.microphone,
      recognizer: given.recognizer ?? null,
      transcribe: (audio, stem) =>
        transcribeRecording({
          audio,
          stem,
          language: settings.language,
          path: port.paths().transcribe,
          fetcher: port.fetcher,
        }),
      settings: () => settings,
      canAcceptWake: given.canAcceptWake ?? (() => true),
      phase: () => running().getState().state,
      onWake: () => running().wake(),
      onStopWord: () => running().interrupt(),
      onStatus: (status) => running().detectorStatus(status),
      log: port.log,
    });
  }
  const engine = new VoiceEngine(port);
  created = engine;

  return {
    engine,
    /** The level detectors hear the microphone. */
    hearing: () => loudness !== null,
    /** One block's loudness for the level detectors at an audio time. */
    loud(level: number, atMs: number) {
      audioMs = atMs;
      loudness?.(level, atMs);
    },
    /** A sound for the level detectors from `fromMs` to `toMs`, then quiet until its clip ends. */
    sound(fromMs: number, toMs: number) {
      for (let at = fromMs; at <= toMs; at += 10) this.loud(30, at);
      for (let at = toMs + 10; at <= toMs + 700; at += 10) this.loud(0, at);
    },
    timers,
    log,
    events,
    queued,
    settings,
    state: () => engine.getState(),
    recordings: () => recordings,
    isRecording: () => recording !== null,
    /** One block of the microphone at an audio time (ms since the recording began at 0). */
    level(rms: number, atMs: number) {
      audioMs = atMs;
      recording?.onLevel(rms, atMs);
    },
    /** Speech from 0 to `untilMs`, then silence up to `silentUntilMs`, in 10 ms blocks. */
    speakThenQuiet(untilMs: number, silentUntilMs: number) {
      for (let at = 0; at <= untilMs; at += 10) this.level(0.2, at);
      for (let at = untilMs + 10; at <= silentUntilMs; at += 10) this.level(0, at);
    },
    /** The speech output played the answer out, once its stream has ended. */
    async queueEmptied() {
      const finished = played + 1;
      await vi.waitFor(
        () =>
          expect(log.filter((line) => line === "stream finished").length).toBeGreaterThanOrEqual(
            finished,
          ),
        { timeout: 5_000 },
      );
      played = finished;
      onQueueEmpty?.();
    },
    finishWav: () => finishWav(),
    tick(ms: number) {
      clockMs += ms;
    },
  };
}

export type EngineScene = ReturnType<typeof engineScene>;
