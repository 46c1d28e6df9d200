// The ritual's own speech: before an account exists it asks the box for audio without a token,
// through the voice preview or, failing that, the box's Kokoro server directly. Each text is
// fetched once and kept; lines play one after another through an analyser the orb reads.
import { ritualAudioContext } from "./audioContext";

export const SPEECH_TIMEOUT_MS = 20_000;
export const MIN_AUDIO_BYTES = 1000;

export type VoiceStatus = "idle" | "ok" | "fallback";

export interface RitualVoiceDeps {
  /** The box's API root, as `apiBase`. */
  apiBase(): string;
  /** The box's own address, where its Kokoro server answers. */
  boxBase(): string;
  fetch?: typeof fetch;
  audioContext?: () => AudioContext | null;
  onChange?: () => void;
}

async function timedFetch(
  doFetch: typeof fetch,
  url: string,
  init: RequestInit,
): Promise<Response> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), SPEECH_TIMEOUT_MS);
  try {
    return await doFetch(url, { ...init, signal: controller.signal, credentials: "omit" });
  } finally {
    clearTimeout(timer);
  }
}

export class RitualVoice {
  private readonly cache = new Map<string, Promise<ArrayBuffer>>();
  private fetchTail: Promise<unknown> = Promise.resolve();
  private playTail: Promise<unknown> = Promise.resolve();
  private generation = 0;
  private current: AudioBufferSourceNode | null = null;
  private analyser: AnalyserNode | null = null;
  private bins: Uint8Array | null = null;
  speaking = false;
  status: VoiceStatus = "idle";

  constructor(private readonly deps: RitualVoiceDeps) {}

  private changed() {
    this.deps.onChange?.();
  }

  /** Whether audio is really coming out: a context left suspended makes no sound and never ends. */
  soundingNow(): boolean {
    const ctx = this.current?.context;
    return this.speaking && (!ctx || ctx.state === "running");
  }

  private context(): AudioContext | null {
    return (this.deps.audioContext ?? ritualAudioContext)();
  }

  /** The audio of a text, fetched once per voice, speed and text; fetches run one at a time. */
  audio(text: string, voice: string, speed: number): Promise<ArrayBuffer> {
    const key = `${voice}|${speed}|${text}`;
    const found = this.cache.get(key);
    if (found) return found;
    const job = this.fetchTail.then(() => this.fetchAudio(text, voice, speed));
    this.fetchTail = job.catch(() => undefined);
    this.cache.set(key, job);
    // A failure is not kept: the next request for the text tries again.
    job.catch(() => this.cache.delete(key));
    return job;
  }

  private async fetchAudio(text: string, voice: string, speed: number): Promise<ArrayBuffer> {
    const doFetch = this.deps.fetch ?? fetch;
    try {
      const form = new FormData();
      form.append("text", text);
      form.append("voice", voice);
      form.append("engine", "kokoro");
      form.append("lang", "es");
      const response = await timedFetch(doFetch, `${this.deps.apiBase()}/voice/preview`, {
        method: "POST",
        body: form,
      });
      if (response.ok) {
        const bytes = await response.arrayBuffer();
        if (bytes.byteLength >= MIN_AUDIO_BYTES) return bytes;
      }
    } catch {
      // The box's Kokoro server is asked next.
    }
    const response = await timedFetch(doFetch, `${this.deps.boxBase()}/kokoro/v1/audio/speech`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ model: "kokoro", input: text, voice, speed, response_format: "wav" }),
    });
    if (!response.ok) throw new Error(`Kokoro TTS error ${response.status}`);
    const bytes = await response.arrayBuffer();
    if (bytes.byteLength < MIN_AUDIO_BYTES) throw new Error("kokoro_empty_audio");
    return bytes;
  }

  prefetch(text: string, voice: string, speed: number): void {
    this.audio(text, voice, speed).catch(() => undefined);
  }

  /** Creates or resumes the audio context; call inside a user gesture. */
  unlock(): void {
    this.context();
  }

  /** Queues the text; resolves true when it played to its end, false when it did not play. */
  speak(text: string, voice: string, speed: number): Promise<boolean> {
    const generation = this.generation;
    const audio = this.audio(text, voice, speed);
    audio.catch(() => undefined);
    const job = this.playTail.then(() =>
      generation === this.generation ? this.play(audio, generation) : false,
    );
    this.playTail = job.catch(() => undefined);
    return job;
  }

  private async play(audio: Promise<ArrayBuffer>, generation: number): Promise<boolean> {
    try {
      const bytes = await audio;
      if (generation !== this.generation) return false;
      const ctx = this.context();
      if (!ctx) throw new Error("no_audio_context");
      const buffer = await ctx.decodeAudioData(bytes.slice(0));
      if (generation !== this.generation) return false;
      if (!this.analyser) {
        this.analyser = ctx.createAnalyser();
        this.analyser.fftSize = 512;
        this.analyser.smoothingTimeConstant = 0.5;
        this.analyser.connect(ctx.destination);
        this.bins = new Uint8Array(this.analyser.frequencyBinCount);
      }
      const source = ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(this.analyser);
      this.current = source;
      this.speaking = true;
      this.status = "ok";
      this.changed();
      const ended = await new Promise<boolean>((resolve) => {
        source.onended = () => resolve(generation === this.generation);
        source.start();
      });
      return ended;
    } catch {
      if (generation !== this.generation) return false;
      this.status = "fallback";
      this.changed();
      return false;
    } finally {
      if (generation === this.generation && this.speaking) {
        this.speaking = false;
        this.current = null;
        this.changed();
      }
    }
  }

  /** Stops what plays and drops everything queued. */
  stopAll(): void {
    this.generation += 1;
    const current = this.current;
    this.current = null;
    if (current) {
      try {
        current.stop();
      } catch {
        // Already stopped.
      }
    }
    if (this.speaking) {
      this.speaking = false;
      this.changed();
    }
  }

  /** The level of what plays now, 0 to 1, for the orb. */
  amplitude(): number {
    if (!this.analyser || !this.bins || !this.speaking) return 0;
    this.analyser.getByteFrequencyData(this.bins as Uint8Array<ArrayBuffer>);
    let sum = 0;
    for (const value of this.bins) sum += value;
    return Math.min(1, (sum / this.bins.length / 255) * 3.5);
  }
}
