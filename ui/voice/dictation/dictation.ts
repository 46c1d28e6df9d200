// Global dictation: the dictation hotkey starts a recording on a microphone stream of its own, a
// second press stops it, the box transcribes it with the kiosk session's token and the host types
// the cleaned text into whatever program has the focus. A microphone that cannot be opened is told
// to the user, who would otherwise press the hotkey again and again into nothing; every later
// failure is silent: the user hears the stop beep and the island goes back to idle.
import type { TranscriptionResult } from "../transcription";
import type { Recording } from "../recording";
import { stopTracks } from "../recording";
import { textToPaste } from "./cleanText";

export const START_BEEP_HZ = 680;
export const STOP_BEEP_HZ = 440;
/** A dictation shorter than this from start to stop is dropped unsent. */
export const SHORTEST_DICTATION_MS = 500;
/** A recording smaller than this holds no speech worth sending. */
export const SMALLEST_RECORDING_BYTES = 1_200;

/** Where dictation stands; "starting" covers the microphone prompt, so a second press waits it out. */
export type DictationPhase = "idle" | "starting" | "recording" | "busy";

export type DictationIslandState = "dictating" | "thinking" | "idle";

/** The microphone's level meter while recording; stopping it releases its audio context. */
export interface LevelMeter {
  stop(): void;
}

export interface DictationDeps {
  /** A plain microphone stream; rejects when the system or the user refuses it. */
  openMicrophone(): Promise<MediaStream>;
  /** Tells the user the microphone could not be opened, with what it was refused with. */
  microphoneFailed(error: unknown): void;
  /** Starts the level meter on the stream; each level goes to `onLevel`. May throw. */
  startMeter(stream: MediaStream, onLevel: (level: number) => void): LevelMeter;
  record(stream: MediaStream): Recording | null;
  beep(frequencyHz: number): void;
  /** The high-resolution clock, in ms. */
  now(): number;
  islandState(state: DictationIslandState): void;
  islandLevel(level: number): void;
  transcribe(audio: Blob): Promise<TranscriptionResult>;
  paste(text: string): Promise<void>;
}

interface Take {
  stream: MediaStream;
  startedAt: number;
  meter: LevelMeter | null;
  recording: Recording | null;
}

/** One page's dictation: `toggle` is the hotkey. */
export class Dictation {
  private phase: DictationPhase = "idle";
  private take: Take | null = null;

  constructor(private readonly deps: DictationDeps) {}

  get state(): DictationPhase {
    return this.phase;
  }

  /** What the island should show for this dictation now, or null while it shows the engine. */
  get islandShows(): DictationIslandState | null {
    if (this.phase === "recording") return "dictating";
    if (this.phase === "busy") return "thinking";
    return null;
  }

  /** Ignored while busy or starting; stops while recording; starts otherwise. */
  toggle(): Promise<void> {
    if (this.phase === "recording") return this.stop();
    if (this.phase === "idle") return this.start();
    return Promise.resolve();
  }

  private async start(): Promise<void> {
    this.phase = "starting";
    let stream: MediaStream;
    try {
      stream = await this.deps.openMicrophone();
    } catch (error) {
      this.phase = "idle";
      this.deps.microphoneFailed(error);
      return;
    }
    this.phase = "recording";
    const take: Take = { stream, startedAt: this.deps.now(), meter: null, recording: null };
    this.take = take;
    this.deps.beep(START_BEEP_HZ);
    try {
      take.meter = this.deps.startMeter(stream, (level) => {
        if (this.take === take && this.phase === "recording") this.deps.islandLevel(level);
      });
    } catch {
      // Dictation goes on without a level.
    }
    take.recording = this.deps.record(stream);
    // A microphone that goes away mid-dictation ends it as a press would.
    for (const track of stream.getTracks()) {
      track.addEventListener("ended", () => {
        if (this.take === take && this.phase === "recording") void this.stop();
      });
    }
    this.deps.islandState("dictating");
  }

  private async stop(): Promise<void> {
    const take = this.take;
    this.take = null;
    this.phase = "busy";
    this.deps.beep(STOP_BEEP_HZ);
    try {
      if (!take) return;
      const tooShort = this.deps.now() - take.startedAt < SHORTEST_DICTATION_MS;
      const audio = take.recording ? await take.recording.finish() : new Blob([]);
      take.meter?.stop();
      stopTracks(take.stream);
      if (tooShort || audio.size < SMALLEST_RECORDING_BYTES) return;
      this.deps.islandState("thinking");
      const result = await this.deps.transcribe(audio);
      const text = result.kind === "text" ? textToPaste(result.text) : null;
      if (text !== null) await this.deps.paste(text);
    } catch {
      // Dictation fails silently: the stop beep has sounded and the island goes back to idle.
    } finally {
      if (take) {
        take.meter?.stop();
        stopTracks(take.stream);
      }
      this.phase = "idle";
      this.deps.islandState("idle");
    }
  }
}
