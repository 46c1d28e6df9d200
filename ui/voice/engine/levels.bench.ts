// The cost of the level analysis per block of 512 samples (about 10.7 ms of audio at 48 kHz), as the
// audio thread runs it for every block while the microphone is open, and of the wake and stop
// detectors' step on the page for each block. Printed by `npx vitest bench`.
import { bench, describe } from "vitest";
import { blockLevel, LEVEL_BLOCK, observeLevel, startTracking } from "./endOfSpeech";
import { blockLoudness, observeLoudness, QUIET_TRACKER } from "./levelDetector";

const speech = Float32Array.from({ length: LEVEL_BLOCK }, (_, i) => 0.3 * Math.sin(i / 5));
const quiet = new Float32Array(LEVEL_BLOCK);
let tracker = startTracking(0);
let at = 0;

describe("one level block", () => {
  bench("the level of a block of speech", () => {
    blockLevel(speech);
  });

  bench("the level of a quiet block and the end-of-speech step", () => {
    at += 10.7;
    ({ tracker } = observeLevel(tracker, blockLevel(quiet), at));
  });
});

let level = QUIET_TRACKER;
let heardAt = 0;

describe("one block for the wake and stop detectors", () => {
  bench("the loudness of a block of speech and the level detector's step", () => {
    heardAt += 10.7;
    ({ tracker: level } = observeLoudness(level, blockLoudness(speech), heardAt, true));
  });
});
