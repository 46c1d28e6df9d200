// The microphone's level, block by block, on the audio thread: it runs while the window is hidden,
// where animation frames stop and timers are throttled. Each message carries the block's RMS, its end
// on the audio clock and the loudness the wake and stop clips are cut by. The same module brings the
// fallback recorder's processor, so a context that measures can also record.
import { registerPcmProcessor } from "../pcm/processor";
import { blockLevel, LEVEL_BLOCK, LEVEL_PROCESSOR } from "./endOfSpeech";
import { blockLoudness } from "./levelDetector";

// The audio worklet's own globals; the DOM library does not describe them.
declare const currentTime: number;
declare const sampleRate: number;
declare function registerProcessor(name: string, processor: unknown): void;
declare class AudioWorkletProcessor {
  readonly port: MessagePort;
}

class LevelProcessor extends AudioWorkletProcessor {
  private readonly block = new Float32Array(LEVEL_BLOCK);
  private filled = 0;

  process(inputs: Float32Array[][]): boolean {
    const channel = inputs[0]?.[0];
    if (!channel) return true;
    let at = 0;
    while (at < channel.length) {
      const take = Math.min(channel.length - at, LEVEL_BLOCK - this.filled);
      this.block.set(channel.subarray(at, at + take), this.filled);
      this.filled += take;
      at += take;
      if (this.filled === LEVEL_BLOCK) {
        this.filled = 0;
        const end = currentTime + (at - channel.length) / sampleRate;
        this.port.postMessage({
          rms: blockLevel(this.block),
          atMs: end * 1000,
          loudness: blockLoudness(this.block),
        });
      }
    }
    return true;
  }
}

registerProcessor(LEVEL_PROCESSOR, LevelProcessor);
registerPcmProcessor();
