import { describe, expect, it } from "vitest";
import {
  nextSilence,
  silenceThreshold,
  timeDomainLevel,
  utteranceEnded,
} from "./conversationRules";

describe("the room's silence threshold", () => {
  it.each([
    ["an average of 2", [1, 2, 3], 6],
    ["an average of 5", [5, 5, 5, 5], 10],
    ["no sample", [], 6],
    ["an average of 3", [3], 6],
    ["an average of 3.5", [3, 4], 7],
  ])("%s gives %d", (_name, samples, threshold) => {
    expect(silenceThreshold(samples)).toBe(threshold);
  });
});

describe("the level of a buffer", () => {
  it.each([
    ["silence at the midpoint", [128, 128, 128, 128], 0],
    ["a square wave of ±10", [118, 138, 118, 138], 10],
    ["an empty buffer", [], 0],
  ])("%s is %d", (_name, samples, level) => {
    expect(timeDomainLevel(Uint8Array.from(samples))).toBe(level);
  });
});

describe("the silence that ends an utterance", () => {
  it.each([
    ["quiet inside the grace is not counted", 0, 2, 10, 500, 0],
    ["quiet after the grace adds one step", 0, 2, 10, 600, 100],
    ["a level at the threshold resets it", 1_400, 10, 10, 5_000, 0],
    ["a level over it resets it", 800, 30, 10, 5_000, 0],
  ])("%s", (_name, silence, level, threshold, listeningFor, next) => {
    expect(nextSilence(silence, level, threshold, listeningFor)).toBe(next);
  });

  it.each([
    [1_400, false],
    [1_500, true],
  ])("%i ms of silence ends it: %s", (silence, ended) => {
    expect(utteranceEnded(silence)).toBe(ended);
  });
});
