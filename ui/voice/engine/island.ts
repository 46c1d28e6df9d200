// What the main window tells the island about the voice: the state, the level while listening or
// speaking, and the captions, through the island bus (silent in a plain browser).
import {
  emitIslandAmplitude,
  emitIslandState,
  emitIslandVoz,
  onIslandHello,
  pushMainVisibility,
  repositionIsland,
} from "../../desktop";
import type { VoiceState } from "../voiceEngine";

/** The island's amplitude is sent at most this often, on the audio clock while the microphone runs. */
export const AMPLITUDE_EVERY_MS = 33;

export interface IslandCaptions {
  oye: string;
  dice: string;
  hace: string;
}

export type IslandState = "idle" | "listening" | "thinking" | "speaking";

export interface IslandLink {
  /** The engine's state, or "dictating" while the page's dictation has the island. */
  state(state: IslandState | "dictating"): void;
  amplitude(level: number): void;
  voz(captions: IslandCaptions): void;
  reposition(): void;
  /** Re-sends the main window's visibility (the island asked for everything again). */
  mainVisibility(): void;
  /** Listens to the island's "island:hello"; gives the function that stops. */
  onHello(handler: () => void): () => void;
}

export const islandStateOf = (state: VoiceState): IslandState =>
  state === "processing" ? "thinking" : state;

/** Listening and speaking show a level on the island. */
export const showsLevel = (state: VoiceState) => state === "listening" || state === "speaking";

/** Whether a level at this time may go out, given the time the last one went. */
export const amplitudeDue = (lastSentAt: number | null, at: number) =>
  lastSentAt === null || at - lastSentAt >= AMPLITUDE_EVERY_MS;

export const pageIsland: IslandLink = {
  state: emitIslandState,
  amplitude: emitIslandAmplitude,
  voz: emitIslandVoz,
  reposition: repositionIsland,
  mainVisibility: pushMainVisibility,
  onHello: onIslandHello,
};
