import { describe, expect, it } from "vitest";
import {
  blockLoudness,
  clipWorthSending,
  observeLoudness,
  QUIET_TRACKER,
  type LevelTracker,
} from "./levelDetector";

const LOUD = 20;
const QUIET = 3;

/** Feeds [loudness, at] blocks; the audio times at which clips started and stopped. */
function clipsOf(blocks: [number, number][], mayStart: (at: number) => boolean = () => true) {
  let tracker: LevelTracker = QUIET_TRACKER;
  const actions: string[] = [];
  for (const [loudness, at] of blocks) {
    const step = observeLoudness(tracker, loudness, at, mayStart(at));
    tracker = step.tracker;
    if (step.action) actions.push(`${step.action} ${at}`);
  }
  return actions;
}

/** Blocks of one loudness from `from` to `to` (both included), every 10 ms. */
const run = (loudness: number, from: number, to: number): [number, number][] =>
  Array.from({ length: Math.floor((to - from) / 10) + 1 }, (_, i) => [loudness, from + i * 10]);

describe("when a clip starts", () => {
  it.each([
    ["240 ms of loudness starts nothing", [...run(LOUD, 0, 240), [QUIET, 250]], []],
    ["loudness begun 260 ms ago starts one", [...run(LOUD, 0, 260)], ["start clip 260"]],
    [
      "quiet for more than 150 ms forgets when loudness began",
      [...run(LOUD, 0, 200), ...run(QUIET, 210, 360), ...run(LOUD, 370, 610)],
      [],
    ],
    [
      "a dip of 150 ms between syllables does not",
      [...run(LOUD, 0, 100), ...run(QUIET, 110, 250), [LOUD, 260]],
      ["start clip 260"],
    ],
    ["12 is not loud", [...run(12, 0, 600)], []],
    ["12.5 is", [...run(12.5, 0, 300)], ["start clip 260"]],
  ] as const)("%s", (_, blocks, clips) => {
    expect(clipsOf([...blocks] as [number, number][])).toEqual(clips);
  });

  it("starts no clip while one is in flight, and starts one as soon as it is answered", () => {
    const blocks = [...run(LOUD, 0, 400), [QUIET, 1001], ...run(LOUD, 1100, 1500)] as [
      number,
      number,
    ][];
    expect(clipsOf(blocks, (at) => at < 270 || at >= 1450)).toEqual([
      "start clip 260",
      "stop clip 1001",
      "start clip 1450",
    ]);
  });
});

describe("when a clip stops", () => {
  it.each([
    ["600 ms after the last loud block it goes on", 1_100, []],
    ["601 ms after it, it stops", 1_101, ["stop clip 1101"]],
  ])("%s", (_, quietAt, stops) => {
    const actions = clipsOf([...run(LOUD, 0, 500), [QUIET, 700], [QUIET, quietAt]]);
    expect(actions).toEqual(["start clip 260", ...stops]);
  });

  it("a loud block in between keeps it going", () => {
    const actions = clipsOf([...run(LOUD, 0, 500), [QUIET, 900], [LOUD, 1000], [QUIET, 1500]]);
    expect(actions).toEqual(["start clip 260"]);
  });

  it("ten seconds of steady noise give a clip about every three seconds", () => {
    const actions = clipsOf(run(LOUD, 0, 10_000));
    expect(actions).toEqual([
      "start clip 260",
      "stop clip 3270",
      "start clip 3280",
      "stop clip 6290",
      "start clip 6300",
      "stop clip 9310",
      "start clip 9320",
    ]);
  });

  it("a quiet block past the clip's age stops it too, and the next sound must last again", () => {
    const blocks = [...run(LOUD, 0, 3_000), [QUIET, 3_265], ...run(LOUD, 3_300, 3_540)] as [
      number,
      number,
    ][];
    expect(clipsOf(blocks)).toEqual(["start clip 260", "stop clip 3265"]);
  });
});

describe("what is sent and measured", () => {
  it.each([
    [400, false],
    [401, true],
  ])("a clip of %i bytes is sent: %s", (bytes, sent) => {
    expect(clipWorthSending(bytes)).toBe(sent);
  });

  it.each([
    ["silence", () => 0, 0],
    ["a full-scale square wave", (i: number) => (i % 2 ? 1 : -1), 127.5],
    ["only the last 256 samples count", (i: number) => (i < 256 ? 1 : 0), 0],
  ])("the loudness of %s", (_, sample, loudness) => {
    const block = Float32Array.from({ length: 512 }, (_, i) => sample(i));
    expect(blockLoudness(block)).toBeCloseTo(loudness, 1);
  });
});
