import { describe, expect, it } from "vitest";
import { blockLevel, observeLevel, startTracking, type SpeechTracker } from "./endOfSpeech";

/** Feeds (rms, at) blocks and gives the verdict of the last one. */
function verdictAfter(blocks: [number, number][]) {
  let tracker: SpeechTracker = startTracking(0);
  let verdict = "going on";
  for (const [rms, at] of blocks) ({ tracker, verdict } = observeLevel(tracker, rms, at));
  return verdict;
}

describe("the end of an utterance on the audio clock", () => {
  it.each([
    [
      "1,500 ms of silence after speech",
      [
        [0.2, 100],
        [0, 200],
        [0, 1700],
      ],
      "going on",
    ],
    [
      "1,501 ms of silence after speech",
      [
        [0.2, 100],
        [0, 200],
        [0, 1701],
      ],
      "silence after speech",
    ],
    [
      "speech again resets the silence",
      [
        [0.2, 100],
        [0, 200],
        [0.2, 1600],
        [0, 1700],
        [0, 3000],
      ],
      "going on",
    ],
    [
      "a level at the threshold is silence",
      [
        [0.2, 100],
        [0.025, 200],
        [0.025, 1701],
      ],
      "silence after speech",
    ],
    [
      "7,000 ms without speech",
      [
        [0, 3000],
        [0.01, 7000],
      ],
      "going on",
    ],
    [
      "7,001 ms without speech",
      [
        [0, 3000],
        [0.01, 7001],
      ],
      "no speech",
    ],
    [
      "speech late in the 7 s",
      [
        [0.03, 6999],
        [0, 7001],
      ],
      "going on",
    ],
  ] as [string, [number, number][], string][])("%s: %s", (_, blocks, verdict) => {
    expect(verdictAfter(blocks)).toBe(verdict);
  });
});

describe("a block's level", () => {
  it.each([
    ["silence", new Float32Array(512), 0],
    ["full scale", new Float32Array(512).fill(1), 127 / 128],
    ["below full scale", new Float32Array(512).fill(-1), 1],
    ["a quiet hum", Float32Array.from({ length: 512 }, (_, i) => (i % 2 ? 0.02 : -0.02)), 0.0199],
  ])("%s measures as the analyser's bytes do", (_, samples, level) => {
    expect(blockLevel(samples)).toBeCloseTo(level, 3);
  });

  it("keeps a quiet hum under the speech threshold and a voice over it", () => {
    const hum = Float32Array.from({ length: 512 }, (_, i) => 0.02 * Math.sin(i / 4));
    const voice = Float32Array.from({ length: 512 }, (_, i) => 0.1 * Math.sin(i / 4));
    expect(blockLevel(hum)).toBeLessThan(0.025);
    expect(blockLevel(voice)).toBeGreaterThan(0.025);
  });
});
