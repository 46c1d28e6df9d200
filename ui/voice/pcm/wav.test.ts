// @vitest-environment node
// The fallback recorder's file: the header a transcriber reads, a length that is exactly the samples
// given, and samples that come back as they went in.
import { describe, expect, it } from "vitest";
import { PCM_RATE } from "./blocks";
import { readWav, WAV_HEADER_BYTES, WAV_TYPE, wavBlob, wavHeader } from "./wav";

const bytesOf = async (blob: Blob) => new Uint8Array(await new Response(blob).arrayBuffer());

describe("the WAV header", () => {
  const view = new DataView(wavHeader(16_000, PCM_RATE));
  const word = (at: number) =>
    String.fromCharCode(...new Uint8Array(view.buffer).subarray(at, at + 4));

  it.each([
    ["the RIFF tag", () => word(0), "RIFF"],
    ["the RIFF size (file less 8 bytes)", () => view.getUint32(4, true), 36 + 32_000],
    ["the WAVE tag", () => word(8), "WAVE"],
    ["the fmt chunk's tag", () => word(12), "fmt "],
    ["the fmt chunk's size", () => view.getUint32(16, true), 16],
    ["PCM", () => view.getUint16(20, true), 1],
    ["one channel", () => view.getUint16(22, true), 1],
    ["16 kHz", () => view.getUint32(24, true), 16_000],
    ["bytes a second", () => view.getUint32(28, true), 32_000],
    ["bytes a frame", () => view.getUint16(32, true), 2],
    ["16 bits", () => view.getUint16(34, true), 16],
    ["the data tag", () => word(36), "data"],
    ["the data size", () => view.getUint32(40, true), 32_000],
  ])("carries %s", (_, read, value) => {
    expect(read()).toBe(value);
  });
});

describe("a WAV file of blocks", () => {
  it.each([
    ["no block", [] as number[]],
    ["one block", [4_096]],
    ["full blocks and the last one begun", [4_096, 4_096, 17]],
    ["an empty last block", [4_096, 0]],
  ])("of %s is the header and exactly their samples", async (_, sizes) => {
    const blocks = sizes.map((size) => new Int16Array(size));
    const blob = wavBlob(blocks, PCM_RATE);
    const samples = sizes.reduce((sum, size) => sum + size, 0);
    expect(blob.type).toBe(WAV_TYPE);
    expect(blob.size).toBe(WAV_HEADER_BYTES + 2 * samples);
    expect(readWav(await bytesOf(blob))?.seconds).toBe(samples / PCM_RATE);
  });

  it("gives a sine's samples back as they were, across the blocks' seams", async () => {
    const sine = Int16Array.from({ length: 10_000 }, (_, i) =>
      Math.round(20_000 * Math.sin((2 * Math.PI * 440 * i) / PCM_RATE)),
    );
    const blocks = [sine.slice(0, 4_096), sine.slice(4_096, 8_192), sine.slice(8_192)];
    const read = readWav(await bytesOf(wavBlob(blocks, PCM_RATE)));
    expect(read).toMatchObject({ sampleRate: 16_000, channels: 1, bitsPerSample: 16 });
    expect(Array.from(read?.samples ?? [])).toEqual(Array.from(sine));
  });
});

describe("reading a file that is not a PCM WAV", () => {
  const header = new Uint8Array(wavHeader(0, PCM_RATE));
  const float = header.slice();
  float[20] = 3;
  it.each([
    ["nothing", new Uint8Array(0)],
    ["a webm's first bytes", Uint8Array.from([0x1a, 0x45, 0xdf, 0xa3, ...new Uint8Array(60)])],
    ["a header cut short", header.slice(0, 30)],
    ["float samples", float],
  ])("gives null for %s", (_, bytes) => {
    expect(readWav(bytes)).toBeNull();
  });
});
