// The worklet's joining: render quanta of any size at the context's rate come out as whole blocks of
// 16 kHz samples, in order, and the finish hands over exactly the rest, so the file is as long as
// what was heard.
import { describe, expect, it } from "vitest";
import { PCM_RATE, PcmBlocks } from "./blocks";

/** Feeds `input` in quanta of `quantum` samples; every block in order, then the flushed rest. */
function join(rate: number, input: Float32Array, quantum: number, blockSize: number) {
  const blocks = new PcmBlocks(rate, blockSize);
  const out: Int16Array[] = [];
  for (let at = 0; at < input.length; at += quantum) {
    out.push(...blocks.push(input.subarray(at, at + quantum)));
  }
  const rest = blocks.flush();
  return { out, rest };
}

const constant = (length: number, value: number) => new Float32Array(length).fill(value);

describe("joining the audio thread's quanta into blocks", () => {
  it.each([
    ["48 kHz in quanta of 128", 48_000, 48_000, 128],
    ["44.1 kHz in quanta of 128", 44_100, 44_100, 128],
    ["48 kHz in uneven quanta", 48_000, 48_000, 97],
    ["16 kHz as it is", 16_000, 16_000, 128],
    ["8 kHz, each sample twice", 8_000, 8_000, 128],
    ["half a second at 48 kHz", 48_000, 24_000, 128],
  ])("%s gives as many 16 kHz samples as were heard", (_, rate, samples, quantum) => {
    const { out, rest } = join(rate, constant(samples, 0.25), quantum, 1_000);
    const expected = Math.floor((samples * PCM_RATE) / rate);
    expect(out.every((block) => block.length === 1_000)).toBe(true);
    expect(out.length * 1_000 + rest.length).toBe(expected);
  });

  it("gives every block a buffer of its own, so each can be handed over", () => {
    const { out } = join(48_000, constant(48_000, 0.5), 128, 1_000);
    expect(new Set(out.map((block) => block.buffer)).size).toBe(out.length);
  });

  it("keeps the order of the samples across the quanta and the blocks", () => {
    // A ramp at 48 kHz averages, three samples at a time, to a ramp at 16 kHz.
    const ramp = Float32Array.from({ length: 3 * 300 }, (_, i) => (i - 450) / 1_000);
    const { out, rest } = join(48_000, ramp, 7, 64);
    const joined = [...out.flatMap((block) => Array.from(block)), ...rest];
    const expected = Array.from({ length: 300 }, (_, k) => {
      const mean = (3 * k + 1 - 450) / 1_000;
      return Math.round(mean < 0 ? mean * 0x8000 : mean * 0x7fff);
    });
    expect(joined).toEqual(expected);
  });

  it.each([
    ["full scale up", 1, 0x7fff],
    ["full scale down", -1, -0x8000],
    ["clipped up", 3, 0x7fff],
    ["clipped down", -3, -0x8000],
    ["silence", 0, 0],
  ])("turns %s into 16 bits", (_, value, expected) => {
    const { rest } = join(16_000, constant(10, value), 128, 64);
    expect(Array.from(rest)).toEqual(Array(10).fill(expected));
  });

  it("starts a fresh block after a flush", () => {
    const blocks = new PcmBlocks(16_000, 8);
    blocks.push(constant(5, 0.1));
    expect(blocks.flush().length).toBe(5);
    expect(blocks.flush().length).toBe(0);
    expect(blocks.push(constant(8, 0.1)).map((block) => block.length)).toEqual([8]);
  });
});
