// The fallback recorder's audio-thread half, registered in the same worklet module as the level tap:
// it records from its creation until the page asks it to finish, then hands over the block begun so
// far with the word that it is done, so the file ends where the user's audio ended.
import { PCM_PROCESSOR, PcmBlocks } from "./blocks";

// The audio worklet's own globals; the DOM library does not describe them.
declare const sampleRate: number;
declare function registerProcessor(name: string, processor: unknown): void;
declare class AudioWorkletProcessor {
  readonly port: MessagePort;
}

export type PcmMessage = { block: Int16Array<ArrayBuffer>; done: boolean };

class PcmProcessor extends AudioWorkletProcessor {
  private readonly blocks = new PcmBlocks(sampleRate);
  private finished = false;

  constructor() {
    super();
    this.port.onmessage = () => {
      if (this.finished) return;
      this.finished = true;
      this.send(this.blocks.flush(), true);
    };
  }

  private send(block: Int16Array<ArrayBuffer>, done: boolean): void {
    const message: PcmMessage = { block, done };
    this.port.postMessage(message, [block.buffer]);
  }

  process(inputs: Float32Array[][]): boolean {
    if (this.finished) return false;
    const channel = inputs[0]?.[0];
    if (channel) for (const block of this.blocks.push(channel)) this.send(block, false);
    return true;
  }
}

export function registerPcmProcessor(): void {
  registerProcessor(PCM_PROCESSOR, PcmProcessor);
}
