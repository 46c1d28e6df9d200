// The voice conversation, outside React: calibrate the microphone to the room, then listen until
// the user stops talking, transcribe, send the text through the chat with its speech queue, and
// listen again once the answer has been spoken. After `close` nothing that completes late acts.
import { stopTracks, type Recording } from "../recording";
import type { ClassicVoiceDeps } from "./classicVoice";
import { NO_MICROPHONE_ALERT } from "./classicVoice";
import {
  CALIBRATION_EVERY_MS,
  CALIBRATION_MS,
  LEVEL_EVERY_MS,
  nextSilence,
  silenceThreshold,
  utteranceEnded,
} from "./conversationRules";

export type ConversationState = "idle" | "calibrating" | "listening" | "processing" | "responding";

/** The level meter on the stream: the RMS of the analyser's time-domain buffer. */
export interface RoomMeter {
  level(): number;
  close(): void;
}

export interface ConversationQueue {
  addToQueue(chunk: string): void;
  isPlaying(): boolean;
  stop(): void;
  setOnQueueEmpty(callback: (() => void) | null): void;
  markStreamFinished(): void;
}

export interface ConversationDeps extends ClassicVoiceDeps {
  /** An audio context and analyser on the stream; may throw. */
  openMeter(stream: MediaStream): RoomMeter;
  /** Runs `tick` every `ms` until the returned function is called. */
  every(ms: number, tick: () => void): () => void;
  now(): number;
  queue: ConversationQueue;
  sendMessage(text: string, voiceId: string, onAudio: (chunk: string) => void): Promise<void>;
  voiceId: string;
  onState(state: ConversationState): void;
  onTranscript(text: string): void;
  /** The conversation has released everything; the overlay goes. */
  onClose(): void;
}

export class VoiceConversation {
  private state: ConversationState = "idle";
  private closed = false;
  private stream: MediaStream | null = null;
  private meter: RoomMeter | null = null;
  private timer: (() => void) | null = null;
  private recording: Recording | null = null;
  private threshold = 0;

  constructor(private readonly deps: ConversationDeps) {}

  get current(): ConversationState {
    return this.state;
  }

  get isClosed(): boolean {
    return this.closed;
  }

  async open(): Promise<void> {
    let stream: MediaStream;
    try {
      stream = await this.deps.openMicrophone();
    } catch {
      if (this.closed) return;
      this.deps.alert(NO_MICROPHONE_ALERT);
      this.close();
      return;
    }
    if (this.closed) {
      stopTracks(stream);
      return;
    }
    this.stream = stream;
    try {
      this.meter = this.deps.openMeter(stream);
    } catch {
      this.deps.alert(NO_MICROPHONE_ALERT);
      this.close();
      return;
    }
    this.calibrate();
  }

  /** "Terminar" or the busy registry's interrupt: releases everything and closes the overlay. */
  close(): void {
    if (this.closed) return;
    this.release();
    this.deps.onClose();
  }

  /** The overlay going away with the chat: releases everything; there is nothing left to close. */
  dispose(): void {
    if (!this.closed) this.release();
  }

  private release(): void {
    this.closed = true;
    this.stopTimer();
    this.recording?.cancel();
    this.recording = null;
    stopTracks(this.stream);
    this.stream = null;
    this.meter?.close();
    this.meter = null;
    this.deps.queue.stop();
    this.deps.queue.setOnQueueEmpty(null);
  }

  private setState(state: ConversationState): void {
    this.state = state;
    this.deps.onState(state);
  }

  private stopTimer(): void {
    this.timer?.();
    this.timer = null;
  }

  private level(): number {
    return this.meter?.level() ?? 0;
  }

  private calibrate(): void {
    this.setState("calibrating");
    const samples: number[] = [];
    const startedAt = this.deps.now();
    this.timer = this.deps.every(CALIBRATION_EVERY_MS, () => {
      samples.push(this.level());
      if (this.deps.now() - startedAt < CALIBRATION_MS) return;
      this.stopTimer();
      this.threshold = silenceThreshold(samples);
      this.listen();
    });
  }

  private listen(): void {
    if (this.closed || !this.stream || this.recording) return;
    this.setState("listening");
    const recording = this.deps.record(this.stream);
    if (!recording) {
      this.deps.alert(NO_MICROPHONE_ALERT);
      this.close();
      return;
    }
    this.recording = recording;
    const startedAt = this.deps.now();
    let silenceMs = 0;
    this.timer = this.deps.every(LEVEL_EVERY_MS, () => {
      // The user's voice wins over an answer that still plays.
      if (this.deps.queue.isPlaying()) this.deps.queue.stop();
      silenceMs = nextSilence(silenceMs, this.level(), this.threshold, this.deps.now() - startedAt);
      if (!utteranceEnded(silenceMs)) return;
      this.stopTimer();
      this.recording = null;
      void this.process(recording);
    });
  }

  private async process(recording: Recording): Promise<void> {
    this.setState("processing");
    this.deps.onTranscript("");
    let heard: string | null;
    try {
      heard = await this.deps.transcribe(await recording.finish());
    } catch {
      heard = null;
    }
    if (this.closed) return;
    if (!heard) {
      this.listen();
      return;
    }
    this.deps.onTranscript(heard);
    this.setState("responding");
    this.deps.queue.setOnQueueEmpty(() => {
      if (!this.closed && this.state === "responding") this.listen();
    });
    try {
      // Chunks that arrive after "Terminar" still reach the chat's queue: the answer is the chat's.
      await this.deps.sendMessage(heard, this.deps.voiceId, (chunk) =>
        this.deps.queue.addToQueue(chunk),
      );
    } catch (error) {
      console.error("La conversación por voz no pudo enviar el mensaje:", error);
      if (this.closed) return;
      this.deps.queue.setOnQueueEmpty(null);
      this.listen();
      return;
    }
    if (!this.closed) this.deps.queue.markStreamFinished();
  }
}
