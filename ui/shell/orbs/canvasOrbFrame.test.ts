import { describe, expect, it } from "vitest";
import {
  canvasOrbMoods,
  canvasPixelSize,
  drawCanvasOrb,
  cleanLevel,
  drawnBrightness,
  greyedColors,
  initialCanvasOrbState,
  moodTargets,
  orbRgb,
  ribbonColorIndex,
  ribbonRadius,
  stepCanvasOrb,
  strandOffset,
  strandPoints,
  strandWeight,
  syntheticLevel,
  type CanvasOrbState,
} from "./canvasOrbFrame";

describe("moods", () => {
  it.each(["sleepy", "SPEAK", "toString", "__proto__", undefined])(
    "an unknown mood %s uses the default",
    (mode) => {
      expect(moodTargets(mode)).toEqual({ speed: 0.5, brightness: 1, greyness: 0 });
    },
  );

  it("from hurt, reaches 90 % of the way to speak's targets in 65 frames, not before", () => {
    const hurt = canvasOrbMoods.hurt;
    const speak = canvasOrbMoods.speak;
    if (!hurt || !speak) throw new Error("moods missing");
    let orb: CanvasOrbState = { ...hurt, phase: 0 };
    const share = (o: CanvasOrbState) =>
      (["speed", "brightness", "greyness"] as const).map(
        (key) => (o[key] - hurt[key]) / (speak[key] - hurt[key]),
      );
    for (let frame = 1; frame <= 65; frame++) {
      orb = stepCanvasOrb(orb, speak, 1 / 60);
      if (frame === 1) share(orb).forEach((s) => expect(s).toBeCloseTo(0.035, 10));
      if (frame === 64) share(orb).forEach((s) => expect(s).toBeLessThan(0.9));
    }
    share(orb).forEach((s) => expect(s).toBeGreaterThanOrEqual(0.9));
  });

  it("starts dim and slow at a random phase within 0-50", () => {
    expect(initialCanvasOrbState(() => 0.5)).toEqual({
      speed: 0.3,
      brightness: 0.6,
      greyness: 0,
      phase: 25,
    });
  });

  it.each([
    ["a normal frame", 1 / 60, 1 / 60],
    ["a long pause", 2, 0.05],
    ["a clock going back", -1, 0],
    ["no time at all", NaN, 0],
  ])("turns the phase by at most 0.05 s of speed: %s", (_, dt, step) => {
    const next = stepCanvasOrb(
      { speed: 1, brightness: 1, greyness: 0, phase: 3 },
      { speed: 1, brightness: 1, greyness: 0 },
      dt,
    );
    expect(next.phase).toBeCloseTo(3 + step, 10);
  });
});

describe("drawnBrightness", () => {
  it.each([
    ["speak with a given level", "speak", 0.5, 1 * (0.82 + 0.36 * 0.5)],
    ["speak without one", "speak", undefined, 0.82 + 0.36 * syntheticLevel(1000)],
    ["wait", "wait", undefined, 0.85 + 0.15 * Math.sin(1000 / 280)],
    ["busy ignores the level", "busy", 1, 1],
    ["an unknown mood", "nope", 1, 1],
  ])("%s", (_, mode, level, z) => {
    expect(drawnBrightness(mode, 1, 1000, level)).toBeCloseTo(z, 10);
  });

  it.each([
    [NaN, 0],
    [-2, 0],
    [1.5, 1],
    [0.25, 0.25],
    ["loud", 0],
  ])("a given level %s reads as %s", (value, level) => {
    expect(cleanLevel(value)).toBe(level);
  });
});

describe("colours", () => {
  const ocean = [
    [0x6f, 0xe0, 0xff],
    [0x4a, 0x78, 0xff],
    [0x8a, 0x5c, 0xff],
    [0x39, 0xb4, 0xff],
  ];

  it("takes the default preset's colour in place of one that is not #rrggbb", () => {
    expect(orbRgb(["#000000", "red", "#12345", "#FFFFFF"])).toEqual([
      [0, 0, 0],
      ocean[1],
      ocean[2],
      [255, 255, 255],
    ]);
    expect(orbRgb([])).toEqual(ocean);
  });

  it("moves each colour 85 % toward the grey at greyness 0.85", () => {
    const greyed = greyedColors(
      [
        [255, 0, 0],
        [0, 0, 0],
      ],
      0.85,
    );
    expect(greyed[0]?.map((v) => +v.toFixed(2))).toEqual([165.75, 132.6, 146.2]);
    expect(greyed[1]?.map((v) => +v.toFixed(2))).toEqual([127.5, 132.6, 146.2]);
  });

  it("gives ribbons 0 to 5 the colours 1, 3, 4, 1, 4, 3", () => {
    expect([0, 1, 2, 3, 4, 5].map((j) => ribbonColorIndex(j) + 1)).toEqual([1, 3, 4, 1, 4, 3]);
  });
});

describe("ribbons", () => {
  it("spreads the ribbon radii between 0.5 and 0.94 by the golden ratio", () => {
    const radii = [0, 1, 2, 3, 4, 5].map(ribbonRadius);
    expect(radii[0]).toBeCloseTo(0.5 + 0.44 * 0.2, 10);
    expect(radii[1]).toBeCloseTo(0.5 + 0.44 * 0.818, 10);
    expect(radii[2]).toBeCloseTo(0.5 + 0.44 * 0.436, 10);
    for (const r of radii) {
      expect(r).toBeGreaterThanOrEqual(0.5);
      expect(r).toBeLessThan(0.94);
    }
  });

  it("draws the middle strand fully and the outer ones at nothing", () => {
    expect([0, 3, 6].map(strandOffset).map((o) => +o.toFixed(3))).toEqual([-0.19, 0, 0.19]);
    expect([0, 3, 6].map(strandWeight).map((g) => +g.toFixed(6))).toEqual([0, 1, 0]);
  });

  it("closes each strand and keeps it inside the sphere", () => {
    for (const p of [0, 7.3, 41]) {
      for (let j = 0; j < 6; j++) {
        const points = strandPoints(j, 3, p);
        expect(points).toHaveLength(122);
        expect(points[120]).toBeCloseTo(points[0] as number, 9);
        expect(points[121]).toBeCloseTo(points[1] as number, 9);
        for (let i = 0; i < 61; i++)
          expect(Math.hypot(points[i * 2] as number, points[i * 2 + 1] as number)).toBeLessThan(
            1.3,
          );
      }
    }
  });

  it("turns ribbon 0 at phase 0 by no angle, so a point lies where the formula puts it", () => {
    const points = strandPoints(0, 3, 0);
    // θ = 0, o = 0: r = radius × (1 + 0.17 sin 0 + 0.07 sin 1.05), x = r, y = 0, then z-turn by 0.
    const r = ribbonRadius(0) * (1 + 0.07 * Math.sin(0.35 * 3));
    expect(points[0]).toBeCloseTo(r, 10);
    expect(points[1]).toBeCloseTo(0, 10);
  });
});

describe("canvasPixelSize", () => {
  it.each([
    [0, 1, 2],
    [0, 3, 2],
    [1, 1, 2],
    [1, 1.5, 2],
    [1, 3, 2],
    [23, 1, 23],
    [23, 1.5, 35],
    [23, 3, 46],
    [24, 1, 24],
    [24, 1.5, 36],
    [24, 3, 48],
    [300, 1, 300],
    [300, 1.5, 450],
    [300, 3, 600],
  ])("%s px at ratio %s gives %s pixels", (width, dpr, pixels) => {
    expect(canvasPixelSize(width, dpr)).toBe(pixels);
  });
});

describe("drawCanvasOrb", () => {
  /** Records the fills and strokes of one frame, in order. */
  function record(size: number, lightTheme: boolean) {
    const log: string[] = [];
    let fill = "";
    const ctx = new Proxy({} as Record<string, unknown>, {
      get(_, key) {
        if (key === "createRadialGradient" || key === "createLinearGradient")
          return () => ({ addColorStop() {} });
        if (key === "fillRect") return () => log.push(`fill ${fill}`);
        if (key === "stroke") return () => log.push("stroke");
        return () => {};
      },
      set(_, key, value) {
        if (key === "fillStyle") fill = typeof value === "string" ? value : "gradient";
        return true;
      },
    }) as unknown as CanvasRenderingContext2D;
    drawCanvasOrb(ctx, { size, phase: 3, z: 1, colors: orbRgb([]), lightTheme });
    return log;
  }

  it("puts a dark body behind the light theme's orb, and only there", () => {
    expect(record(200, true)[0]).toBe("fill #0B0C12");
    expect(record(200, false)).not.toContain("fill #0B0C12");
  });

  it("strokes 7 strands and one glow for each of the 6 ribbons, then the rim", () => {
    expect(record(200, false).filter((entry) => entry === "stroke")).toHaveLength(6 * 8 + 1);
  });

  it.each([0, 23, NaN])("draws nothing at %s px", (size) => {
    expect(record(size, true)).toEqual([]);
  });
});
