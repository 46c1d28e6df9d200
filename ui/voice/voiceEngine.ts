// What the voice engine shows and offers to the screens of the main window. The engine itself
// lives behind `useVoice`; until it runs, every screen reads an idle engine that does nothing.
import { createContext, useContext } from "react";
import type { VoiceAttachment } from "../desktop";

export type { VoiceAttachment };

export type VoiceState = "idle" | "listening" | "processing" | "speaking";

/** Which wake-word detector runs: none, the browser's recognizer, or the box's transcription. */
export type WakeMethod = "none" | "sr" | "whisper";

/** A link opened or cited during a turn. */
export interface LinkCard {
  url: string;
  title: string;
  snippet: string;
  kind: "opened" | "source";
  domain: string;
}

/** One line of the spoken exchange as the screens show it. */
export interface VoiceConversationEntry {
  id: string;
  role: "user" | "assistant";
  content: string;
  /** Cloud file records the answer's stream carried. */
  files?: Record<string, unknown>[];
  attachments?: VoiceAttachment[];
  removable?: boolean;
}

export type ConversationEndReason =
  "manual" | "adios" | "silencio" | "sin texto" | "parada" | "ocupado" | "mic denegado" | "error";

export interface VoiceEngineState {
  state: VoiceState;
  wakeActive: boolean;
  wakeMethod: WakeMethod;
  /** The last transcribed utterance, or an announcement's label. */
  transcript: string;
  /** The answer so far, or an announcement's text. */
  response: string;
  /** What the assistant is doing before the first answer text. */
  activity: string;
  artifacts: LinkCard[];
  conversation: VoiceConversationEntry[];
  attachments: VoiceAttachment[];
  conversationMode: boolean;
  conversationEnd: { reason: ConversationEndReason; at: number } | null;
}

export interface VoiceEngineOperations {
  /** From idle only; `chime` plays the start chime first. */
  startListening(options?: { chime?: boolean }): Promise<void>;
  stopRecordingAndProcess(): void;
  sendText(text: string): Promise<void>;
  readAloud(text: string): Promise<void>;
  /** False when the engine is busy and nothing was spoken. */
  announceExternal(notice: { label: string; text: string; audioDataB64?: string | null }): boolean;
  setConversationMode(on: boolean): void;
  interrupt(): void;
  /** An attachment without an id gets one from the engine. */
  attachFile(attachment: Omit<VoiceAttachment, "id"> & { id?: string }): void;
  removeAttachment(id: string): void;
  clearAttachment(): void;
  /** 0..1: the output's level while speaking, the microphone's while listening, else 0. */
  getAmplitude(): number;
}

/** What `useVoice` gives a screen: the engine and the thinking flag the screens switch. */
export interface Voice extends VoiceEngineState, VoiceEngineOperations {
  think: boolean;
  setThink(on: boolean): void;
}

export const IDLE_VOICE_STATE: VoiceEngineState = {
  state: "idle",
  wakeActive: false,
  wakeMethod: "none",
  transcript: "",
  response: "",
  activity: "",
  artifacts: [],
  conversation: [],
  attachments: [],
  conversationMode: false,
  conversationEnd: null,
};

const nothing = () => undefined;

/** An engine that never leaves idle: talking to it does nothing. */
export const idleVoice: Voice = {
  ...IDLE_VOICE_STATE,
  think: false,
  setThink: nothing,
  startListening: async () => undefined,
  stopRecordingAndProcess: nothing,
  sendText: async () => undefined,
  readAloud: async () => undefined,
  announceExternal: () => false,
  setConversationMode: nothing,
  interrupt: nothing,
  attachFile: nothing,
  removeAttachment: nothing,
  clearAttachment: nothing,
  getAmplitude: () => 0,
};

/** Where the voice provider puts the running engine; without one the idle engine answers. */
export const VoiceContext = createContext<Voice>(idleVoice);

/** The main window's voice engine. */
export function useVoice(): Voice {
  return useContext(VoiceContext);
}
