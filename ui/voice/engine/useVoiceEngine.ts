import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { apiFetch, apiUrl, useAssistantConfig } from "../../shell/client";
import { playEndChime, playStartChime } from "../chimes";
import { playUrl } from "../audioOutput";
import { pageObjectUrls, type Fetcher } from "../speechQueue";
import { useTtsQueue, DEFAULT_SYNTHESIZE_PATH } from "../useTtsQueue";
import type { VoiceEngineOperations, VoiceEngineState } from "../voiceEngine";
import { transcribeRecording } from "../transcription";
import { VoiceDetectors } from "./detectors";
import { VoiceEngine } from "./engine";
import { createPageMicrophone } from "./microphone";
import { pageRecognizer } from "./recognizer";
import {
  NO_STAGE,
  type EngineStage,
  type Microphone,
  type PlayingWav,
  type VoiceEnginePort,
} from "./port";

export const DEFAULT_TRANSCRIBE_PATH = "/voice/transcribe";
export const DEFAULT_CHAT_PATH = "/chat/stream";

export interface VoiceEngineOptions {
  /** The request function of every call of the engine (`kioskFetch` on the kiosk pages). */
  fetcher?: Fetcher;
  transcribePath?: string;
  chatPath?: string;
  synthesizePath?: string;
  /** Asked before a wake-word match is acted on. */
  canAcceptWake?: () => boolean;
  /** The chat request's `think` flag. */
  think?: boolean;
  /** No audio is played while true. */
  muted?: boolean;
  /** While true, wake-word detection and conversation mode are off. */
  suspended?: boolean;
  /** The stage's voice commands and what answers put on it; nothing by default. */
  stage?: EngineStage;
  /** The microphone; the page's own by default. */
  microphone?: () => Microphone;
}

export interface VoiceEngineHandle extends VoiceEngineState, VoiceEngineOperations {
  /** Calls back on every block of the open microphone with its audio time (ms); null stops it. */
  onAudioBlock(listener: ((atMs: number) => void) | null): void;
  /** The talk hotkey: idle starts listening with the chime, listening ends the utterance. */
  talkHotkey(): void;
}

function decodeWav(base64: string): Blob | null {
  try {
    const binary = atob(base64.replace(/\s+/g, ""));
    if (binary.length === 0) return null;
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return new Blob([bytes], { type: "audio/wav" });
  } catch {
    return null;
  }
}

function playWav(base64: string): PlayingWav | null {
  const blob = decodeWav(base64);
  if (!blob) return null;
  const url = pageObjectUrls.create(blob);
  const clip = playUrl(url);
  return {
    done: clip.done.then(() => pageObjectUrls.revoke(url)),
    stop: () => clip.stop(),
  };
}

/** One voice engine for the screen that mounts it; the options are read afresh on every turn. */
export function useVoiceEngine(options: VoiceEngineOptions = {}): VoiceEngineHandle {
  const { config } = useAssistantConfig();
  const {
    fetcher = apiFetch,
    transcribePath = DEFAULT_TRANSCRIBE_PATH,
    chatPath = DEFAULT_CHAT_PATH,
    synthesizePath = DEFAULT_SYNTHESIZE_PATH,
    muted = false,
    suspended = false,
  } = options;
  const speech = useTtsQueue({ fetcher, synthesizePath, muted });
  const latest = useRef({ options, config, fetcher, transcribePath, chatPath, speech });
  latest.current = { options, config, fetcher, transcribePath, chatPath, speech };
  const makeMicrophone = options.microphone;

  const [engine] = useState(() => {
    const microphone = makeMicrophone ? makeMicrophone() : createPageMicrophone();
    const clock: VoiceEnginePort["clock"] = {
      now: () => performance.now(),
      epochNow: () => Date.now(),
      setTimeout: (callback, ms) => window.setTimeout(callback, ms),
      clearTimeout: (handle) => window.clearTimeout(handle as number),
    };
    const settings = () => {
      const { config: current, options: given } = latest.current;
      return {
        assistantName: current.name,
        language: current.language || "es",
        voice: current.voice_id || "default",
        think: given.think ?? false,
      };
    };
    // The clips go to the box through the engine's own request function and are kept nowhere.
    const detectors = new VoiceDetectors({
      clock,
      microphone,
      recognizer: pageRecognizer(),
      transcribe: (audio, stem) =>
        transcribeRecording({
          audio,
          stem,
          language: settings().language,
          path: latest.current.transcribePath,
          fetcher: latest.current.fetcher,
        }),
      settings,
      canAcceptWake: () => latest.current.options.canAcceptWake?.() ?? true,
      phase: () => created.getState().state,
      onWake: () => created.wake(),
      onStopWord: () => created.interrupt(),
      onStatus: (status) => created.detectorStatus(status),
      log: console,
    });
    const port: VoiceEnginePort = {
      clock,
      fetcher: (url, init) => latest.current.fetcher(url, init),
      url: (path) => apiUrl(path),
      paths: () => ({ transcribe: latest.current.transcribePath, chat: latest.current.chatPath }),
      settings,
      microphone,
      speech: {
        addToQueue: (wav) => latest.current.speech.addToQueue(wav),
        markStreamFinished: () => latest.current.speech.markStreamFinished(),
        setOnQueueEmpty: (callback) => latest.current.speech.setOnQueueEmpty(callback),
        stop: () => latest.current.speech.stop(),
        play: (text) => latest.current.speech.play(text),
        getTTSAmplitude: () => latest.current.speech.getTTSAmplitude(),
      },
      playWav,
      chimes: { start: playStartChime, end: playEndChime },
      emit: (name, detail) => window.dispatchEvent(new CustomEvent(name, { detail })),
      stage: {
        route: (text, name) => (latest.current.options.stage ?? NO_STAGE).route(text, name),
        show: (kind, payload) => (latest.current.options.stage ?? NO_STAGE).show(kind, payload),
      },
      detectors,
      timeZone: () => Intl.DateTimeFormat().resolvedOptions().timeZone,
      log: console,
    };
    const created = new VoiceEngine(port);
    return created;
  });

  useEffect(() => {
    engine.start();
    return () => engine.dispose();
  }, [engine]);

  useEffect(() => engine.setSuspended(suspended), [engine, suspended]);

  const state = useSyncExternalStore(engine.subscribe, engine.getState);
  return useMemo(
    () => ({
      ...state,
      startListening: engine.startListening,
      stopRecordingAndProcess: engine.stopRecordingAndProcess,
      sendText: engine.sendText,
      readAloud: engine.readAloud,
      announceExternal: engine.announceExternal,
      setConversationMode: engine.setConversationMode,
      interrupt: engine.interrupt,
      attachFile: engine.attachFile,
      removeAttachment: engine.removeAttachment,
      clearAttachment: engine.clearAttachment,
      getAmplitude: engine.getAmplitude,
      onAudioBlock: engine.onAudioBlock,
      talkHotkey: engine.talkHotkey,
    }),
    [state, engine],
  );
}
