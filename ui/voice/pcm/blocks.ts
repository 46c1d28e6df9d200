// The fallback recorder's samples as the audio worklet makes them: whatever rate the context runs at,
// brought down to 16 kHz by averaging the samples each output sample spans, turned into 16-bit
// integers and handed on in blocks of a fixed size, so the page gets a few messages a second and
// never touches a sample. Pure, so the joining runs under tests outside a worklet.

export const PCM_PROCESSOR = "velmora-pcm";
export const PCM_RATE = 16_000;
/** 256 ms at 16 kHz: four messages a second, 8 KB each. */
export const PCM_BLOCK = 4_096;

const toInt16 = (sample: number): number => {
  const clamped = Math.max(-1, Math.min(1, sample));
  return Math.round(clamped < 0 ? clamped * 0x8000 : clamped * 0x7fff);
};

export class PcmBlocks {
  /** Input samples per output sample; below 1 a context slower than 16 kHz repeats its samples. */
  private readonly step: number;
  private block: Int16Array<ArrayBuffer>;
  private filled = 0;
  private taken = 0;
  private made = 0;
  private boundary: number;
  private sum = 0;
  private count = 0;
  private last = 0;

  constructor(
    inputRate: number,
    private readonly blockSize = PCM_BLOCK,
  ) {
    this.step = inputRate / PCM_RATE;
    this.boundary = this.step;
    this.block = new Int16Array(blockSize);
  }

  /** Takes one render quantum; gives the blocks it completed, each a buffer of its own. */
  push(input: Float32Array): Int16Array<ArrayBuffer>[] {
    const full: Int16Array<ArrayBuffer>[] = [];
    for (let i = 0; i < input.length; i += 1) {
      this.sum += input[i];
      this.count += 1;
      this.taken += 1;
      while (this.taken >= this.boundary) {
        const value = this.count > 0 ? this.sum / this.count : this.last;
        this.last = value;
        this.sum = 0;
        this.count = 0;
        this.made += 1;
        this.boundary = (this.made + 1) * this.step;
        this.block[this.filled] = toInt16(value);
        this.filled += 1;
        if (this.filled === this.blockSize) {
          full.push(this.block);
          this.block = new Int16Array(this.blockSize);
          this.filled = 0;
        }
      }
    }
    return full;
  }

  /** The samples of the block begun so far, which the next push would have completed. */
  flush(): Int16Array<ArrayBuffer> {
    const rest = this.block.slice(0, this.filled);
    this.filled = 0;
    return rest;
  }
}
