// One speech queue: the streamed audio of an answer played back to back, and any text spoken by
// having the box synthesize it piece by piece. Order comes from one clip at a time; a newer `play`
// or a `stop` takes a new token, and a running `play` looks at it before and after each request,
// so a late answer is never heard after the user moved on.
import type { Fetcher } from "../shell/client";
import type { AudioOutput, PlayingClip } from "./audioOutput";
import { MIN_CHUNK_CHARS, speechChunks } from "./speechText";

export type { Fetcher };

export interface ObjectUrls {
  create(blob: Blob): string;
  revoke(url: string): void;
}

export const pageObjectUrls: ObjectUrls = {
  create: (blob) => URL.createObjectURL(blob),
  revoke: (url) => URL.revokeObjectURL(url),
};

export interface SpeechQueueOptions {
  fetcher: Fetcher;
  /** The synthesis URL, read at each request (the box's address can change meanwhile). */
  synthesizeUrl: () => string;
  output: AudioOutput;
  /** True while silent mode or the voice mute holds: nothing may be spoken. */
  isQuiet: () => boolean;
  objectUrls?: ObjectUrls;
}

export interface SpeechQueueState {
  /** The index given to the running `play`, or null. */
  playingIndex: number | null;
  /** Something plays or is about to. */
  isPlaying: boolean;
}

const IDLE: SpeechQueueState = { playingIndex: null, isPlaying: false };

/** Base64 text to bytes; null when it is not Base64 (or holds nothing). */
function decodeBase64(text: string): Uint8Array<ArrayBuffer> | null {
  try {
    const binary = atob(text.replace(/\s+/g, ""));
    if (binary.length === 0) return null;
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return bytes;
  } catch {
    return null;
  }
}

/** A synthesis answer worth handing to the audio element: not empty, not a JSON or text page. */
function isAudioAnswer(blob: Blob): boolean {
  if (blob.size === 0) return false;
  const type = blob.type.toLowerCase();
  return type === "" || type.startsWith("audio/") || type.startsWith("application/octet-stream");
}

export class SpeechQueue {
  private readonly options: SpeechQueueOptions;
  private readonly urls: ObjectUrls;
  private readonly listeners = new Set<() => void>();
  private state: SpeechQueueState = IDLE;
  private queued: string[] = [];
  private queueClip: PlayingClip | null = null;
  private spokenClip: PlayingClip | null = null;
  private streamFinished = false;
  private onQueueEmpty: (() => void) | null = null;
  private token = 0;
  // `isPlaying` is true while either the queue or a `play` sequence holds the speakers.
  private queueBusy = false;
  private speaking = false;

  constructor(options: SpeechQueueOptions) {
    this.options = options;
    this.urls = options.objectUrls ?? pageObjectUrls;
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getState = (): SpeechQueueState => this.state;

  private update(playingIndex: number | null = this.state.playingIndex): void {
    const isPlaying = this.queueBusy || this.speaking;
    if (playingIndex === this.state.playingIndex && isPlaying === this.state.isPlaying) return;
    this.state = { playingIndex, isPlaying };
    for (const listener of [...this.listeners]) listener();
  }

  /** Queues one streamed Base64 WAV chunk; dropped while nothing may be spoken. */
  readonly addToQueue = (base64: string): void => {
    if (this.options.isQuiet()) return;
    const bytes = decodeBase64(base64);
    if (!bytes) {
      console.warn("Fragmento de voz ilegible; sigue el siguiente.");
      return;
    }
    try {
      this.queued.push(this.urls.create(new Blob([bytes], { type: "audio/wav" })));
    } catch (error) {
      console.warn("Fragmento de voz sin reproducir:", String(error));
      return;
    }
    // The chunk right after the playing one is loaded ahead, so the two join without a pause.
    if (this.queueClip && this.queued.length === 1) this.options.output.prepare?.(this.queued[0]);
    this.runQueue();
  };

  private runQueue(): void {
    if (this.queueClip) return;
    const url = this.queued.shift();
    if (url === undefined) {
      this.queueBusy = false;
      this.update();
      if (this.streamFinished) {
        this.streamFinished = false;
        this.onQueueEmpty?.();
      }
      return;
    }
    this.queueBusy = true;
    this.update();
    const clip = this.options.output.play(url, true);
    this.queueClip = clip;
    if (this.queued.length > 0) this.options.output.prepare?.(this.queued[0]);
    void clip.done.then((end) => {
      this.urls.revoke(url);
      if (end === "error" || end === "refused") {
        console.warn(`Un fragmento de voz no se pudo reproducir (${end}); sigue el siguiente.`);
      }
      // A `stop` meanwhile already dropped this clip and everything after it.
      if (this.queueClip !== clip) return;
      this.queueClip = null;
      this.runQueue();
    });
  }

  /** The callback run once a finished stream has been played out. */
  readonly setOnQueueEmpty = (callback: (() => void) | null): void => {
    this.onQueueEmpty = callback;
  };

  /** The answer stream has ended: call back now if nothing is left, else when the queue empties. */
  readonly markStreamFinished = (): void => {
    this.streamFinished = true;
    if (this.queued.length === 0 && !this.queueClip) {
      this.streamFinished = false;
      this.onQueueEmpty?.();
    }
  };

  /** Silences everything at once; a running `play` ends after its current request. */
  readonly stop = (): void => {
    this.token += 1;
    const clips = [this.queueClip, this.spokenClip];
    this.queueClip = null;
    this.spokenClip = null;
    for (const clip of clips) clip?.stop();
    for (const url of this.queued) {
      this.options.output.forget?.(url);
      this.urls.revoke(url);
    }
    this.queued = [];
    this.streamFinished = false;
    this.queueBusy = false;
    this.speaking = false;
    this.update(null);
  };

  /** Speaks a text through the box's synthesis; the same index again stops it instead. */
  readonly play = async (text: string, index = -1): Promise<void> => {
    if (this.options.isQuiet() || (index !== -1 && index === this.state.playingIndex)) {
      this.stop();
      return;
    }
    this.stop();
    const token = ++this.token;
    this.speaking = true;
    this.update(index);
    const current = () => token === this.token;
    for (const chunk of speechChunks(text)) {
      if (!current()) return;
      if (chunk.length < MIN_CHUNK_CHARS) continue;
      const audio = await this.synthesize(chunk);
      if (!current()) return;
      if (!audio) break;
      await this.playSpoken(audio);
    }
    if (current()) {
      this.speaking = false;
      this.update(null);
    }
  };

  private async synthesize(text: string): Promise<Blob | null> {
    const form = new FormData();
    form.append("text", text);
    form.append("lang", "es");
    try {
      const response = await this.options.fetcher(this.options.synthesizeUrl(), {
        method: "POST",
        body: form,
      });
      if (!response.ok) {
        console.warn("La síntesis de voz falló:", response.status);
        return null;
      }
      const blob = await response.blob();
      if (!isAudioAnswer(blob)) {
        console.warn("La síntesis de voz no devolvió audio.");
        return null;
      }
      return blob;
    } catch (error) {
      console.warn("La síntesis de voz falló:", String(error));
      return null;
    }
  }

  private async playSpoken(audio: Blob): Promise<void> {
    let url: string;
    try {
      url = this.urls.create(audio);
    } catch (error) {
      console.warn("Voz sin reproducir:", String(error));
      return;
    }
    const clip = this.options.output.play(url, false);
    this.spokenClip = clip;
    try {
      await clip.done;
    } finally {
      if (this.spokenClip === clip) this.spokenClip = null;
      this.urls.revoke(url);
    }
  }

  /** 0..1, the level of the streamed chunks playing now (a spoken `play` is not metered). */
  readonly getTTSAmplitude = (): number => this.options.output.level();

  /** Stops and gives back the audio device (the screen that held the queue has gone). */
  dispose(): void {
    this.stop();
    this.options.output.release();
  }
}
