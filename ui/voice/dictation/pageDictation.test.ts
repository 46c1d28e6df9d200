import { afterEach, describe, expect, it, vi } from "vitest";
import { startLevelMeter } from "./pageDictation";

/** An audio context whose analyser reports every bin at `bin`, and a level source driven by hand. */
function meterScene(bin: number) {
  let onBlock: ((rms: number, atMs: number, loudness: number) => void) | null = null;
  const closed = vi.fn(() => Promise.resolve());
  const analyser = {
    fftSize: 0,
    get frequencyBinCount() {
      return this.fftSize / 2;
    },
    getByteFrequencyData: (bins: Uint8Array) => bins.fill(bin),
  };
  const context = {
    resume: () => Promise.resolve(),
    close: closed,
    createMediaStreamSource: () => ({ connect: () => undefined }),
    createAnalyser: () => analyser,
  } as unknown as AudioContext;
  const levels: number[] = [];
  const meter = startLevelMeter(
    {} as MediaStream,
    (level) => levels.push(level),
    () => context,
    (_context, _source, listener) => {
      onBlock = listener;
      return Promise.resolve({} as AudioNode);
    },
  );
  return { meter, levels, analyser, closed, block: (atMs: number) => onBlock?.(0, atMs, 0) };
}

afterEach(() => vi.unstubAllGlobals());

describe("the dictation's level meter", () => {
  it("sends a level at most every 33 ms of audio, with animation frames never firing", () => {
    vi.stubGlobal("requestAnimationFrame", () => {
      throw new Error("no animation frame fires in a hidden window");
    });
    const s = meterScene(51);
    // Blocks of 512 samples at 48 kHz come about every 10.7 ms.
    for (let at = 10.7; at < 200; at += 10.7) s.block(at);
    expect(s.analyser.fftSize).toBe(256);
    // 51 / 255 × 6 = 1.2, held at 1.
    expect(s.levels).toEqual([1, 1, 1, 1, 1]);
  });

  it.each([
    [0, 0],
    [17, 0.4],
    [255, 1],
  ])("bins at %i give the level %d", (bin, level) => {
    const s = meterScene(bin);
    s.block(0);
    expect(s.levels[0]).toBeCloseTo(level, 5);
  });

  it("goes quiet and closes its audio context once when stopped", () => {
    const s = meterScene(10);
    s.block(0);
    s.meter.stop();
    s.meter.stop();
    s.block(100);
    expect(s.levels).toHaveLength(1);
    expect(s.closed).toHaveBeenCalledTimes(1);
  });
});
