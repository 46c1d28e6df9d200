import { describe, expect, it } from "vitest";
import {
  birthPhase,
  initialOrbMotion,
  makeParticles,
  normalizeOrbState,
  readLevel,
  stepOrbMotion,
  type OrbMotion,
  type OrbState,
} from "./orbMotion";
import { createOrbTicker } from "./orbTicker";

describe("readLevel", () => {
  it.each<[string, (() => number) | undefined, number]>([
    ["no source", undefined, 0],
    ["a level in range", () => 0.4, 0.4],
    ["NaN", () => NaN, 0],
    ["a negative level", () => -0.3, 0],
    ["above 1", () => 7, 1],
    ["infinity", () => Infinity, 1],
    ["not a number at all", () => "0.5" as unknown as number, 0],
    [
      "a source that throws",
      () => {
        throw new Error("microphone gone");
      },
      0,
    ],
  ])("%s reads as %s", (_, source, level) => {
    expect(readLevel(source)).toBe(level);
  });
});

it.each([
  ["listening", "listening"],
  ["born", "born"],
  ["sleeping", "idle"],
  [undefined, "idle"],
  [3, "idle"],
])("state %s draws as %s", (state, look) => {
  expect(normalizeOrbState(state)).toBe(look);
});

function run(frames: number, state: OrbState, level: number, from = initialOrbMotion()) {
  let m: OrbMotion = from;
  for (let i = 0; i < frames; i++)
    m = stepOrbMotion(m, { state, level, now: i * 16, motionAllowed: false });
  return m;
}

describe("stepOrbMotion", () => {
  it("smooths the level 7 % per frame and keeps the last 64 levels", () => {
    const one = run(1, "speaking", 1);
    expect(one.smooth).toBeCloseTo(0.07);
    const many = run(100, "speaking", 1);
    expect(many.levels).toHaveLength(64);
    expect(many.smooth).toBeCloseTo(1 - 0.93 ** 100, 10);
  });

  it("ignores the level outside listening and speaking", () => {
    expect(run(50, "processing", 1).smooth).toBe(0);
  });

  it.each<[OrbState, number]>([
    ["processing", 1.07],
    ["absorbing", 0.97],
    ["listening", 0.94],
    ["idle", 1],
  ])("eases the core toward %s's scale %s, 6 %% of the way per frame", (state, target) => {
    const first = run(1, state, 0);
    expect(first.coreScale).toBeCloseTo(1 + (target - 1) * 0.06, 10);
    expect(run(300, state, 0).coreScale).toBeCloseTo(target, 5);
  });

  it("breathes only when motion is allowed and the voice is not active", () => {
    const input = { level: 0, now: 1848, motionAllowed: true };
    const idle = stepOrbMotion(initialOrbMotion(), { ...input, state: "idle" });
    expect(idle.coreScale).toBeCloseTo(1 + 0.06 * 0.014 * Math.sin(1848 * 0.00085), 10);
    const listening = stepOrbMotion(initialOrbMotion(), { ...input, state: "listening" });
    expect(listening.coreScale).toBeCloseTo(1 + 0.06 * (0.94 - 1), 10);
  });

  it("lights the halo with the voice and lets it die out after", () => {
    const loud = run(200, "speaking", 1);
    expect(loud.haloOpacity).toBeCloseTo(Math.pow(loud.smooth, 0.85) * 0.4, 10);
    expect(loud.haloScale).toBeCloseTo(1 + 0.22 * loud.smooth, 10);
    expect(loud.brightness).toBeCloseTo(1 + 0.2 * loud.smooth, 10);
    expect(loud.travel).toBeCloseTo(Math.max(3.7, 4.2 - 0.5 * loud.smooth), 10);
    expect(loud.layerScale).toBeGreaterThan(1.03);

    const next = run(1, "idle", 0, loud);
    expect(next.haloOpacity).toBeCloseTo(loud.haloOpacity * 0.87, 10);
    expect(next.travel).toBe(4.2);
    // 0.4 × 0.87^n falls under 0.004 at n = 34 and is then cut to nothing.
    expect(run(33, "idle", 0, loud).haloOpacity).toBeGreaterThan(0);
    expect(run(34, "idle", 0, loud).haloOpacity).toBe(0);
    expect(run(400, "idle", 0, loud).layerScale).toBeCloseTo(1, 5);
  });
});

describe("the orb ticker", () => {
  function drawnFrames(state: () => OrbState, frames: number) {
    const drawn: number[] = [];
    let now = 0;
    const tick = createOrbTicker(
      () => ({ state: state(), motionAllowed: true }),
      () => drawn.push(now),
    );
    for (let i = 0; i < frames; i++, now += 16) tick(now);
    return drawn;
  }

  it("draws every frame for the first 5 s of idle, then one in four", () => {
    const drawn = drawnFrames(() => "idle", 500);
    const early = drawn.filter((t) => t <= 5000);
    const late = drawn.filter((t) => t > 5000);
    expect(early).toHaveLength(Math.floor(5000 / 16) + 1);
    const lateFrames = 500 - early.length;
    expect(late.length).toBeGreaterThanOrEqual(Math.floor(lateFrames / 4));
    expect(late.length).toBeLessThanOrEqual(Math.ceil(lateFrames / 4));
  });

  it("never thins out frames outside idle, and a new idle spell starts the 5 s again", () => {
    expect(drawnFrames(() => "processing", 500)).toHaveLength(500);
    let frame = 0;
    const drawn = drawnFrames(() => (frame++ === 400 ? "listening" : "idle"), 800);
    // Frame 400 breaks the idle spell, so the 5 s from frame 401 on are all drawn again.
    const spell = drawn.filter((t) => t >= 401 * 16 && t <= 401 * 16 + 5000);
    expect(spell).toHaveLength(Math.floor(5000 / 16) + 1);
  });

  it("reads the level source once per drawn frame, and a throwing one reads as silence", () => {
    let calls = 0;
    const motions: OrbMotion[] = [];
    const tick = createOrbTicker(
      () => ({
        state: "speaking",
        motionAllowed: true,
        getAmplitude: () => {
          calls += 1;
          if (calls % 2) throw new Error("gone");
          return 1;
        },
      }),
      (_, m) => motions.push(m),
    );
    for (let i = 0; i < 10; i++) tick(i * 16);
    expect(calls).toBe(10);
    expect(motions.at(-1)?.levels).toEqual([0, 1, 0, 1, 0, 1, 0, 1, 0, 1]);
  });
});

describe("makeParticles", () => {
  it("spreads 140 particles over one travel, one in five large", () => {
    const particles = makeParticles(() => 0.5);
    expect(particles).toHaveLength(140);
    expect(particles.filter((p) => p.sizePx === 2.8)).toHaveLength(28);
    expect(particles.every((p) => p.sizePx === 2.8 || p.sizePx === 1.5)).toBe(true);
    expect(particles[70]?.delayS).toBeCloseTo(2.1, 10);
  });

  it("jitters each delay by at most 6 ms and keeps the angles within a turn", () => {
    for (const value of [0, 0.999999]) {
      const particles = makeParticles(() => value);
      particles.forEach((p, i) => {
        expect(Math.abs(p.delayS - (i / 140) * 4.2)).toBeLessThanOrEqual(0.006 + 1e-12);
        expect(p.yaw).toBeGreaterThanOrEqual(0);
        expect(p.yaw).toBeLessThan(360);
      });
    }
  });
});

it.each<[number, boolean, string]>([
  [0, false, "forming"],
  [1399, false, "forming"],
  [1400, false, "particles"],
  [2799, false, "particles"],
  [2800, false, "done"],
  [449, true, "forming"],
  [450, true, "done"],
])("the birth at %s ms (reduced motion %s) is %s", (elapsed, reduced, phase) => {
  expect(birthPhase(elapsed, reduced)).toBe(phase);
});
