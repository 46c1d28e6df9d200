import { describe, expect, it } from "vitest";
import { v3LayoutPoint } from "./layout";

describe("v3LayoutPoint", () => {
  // height → scale (0.82-1.2), orb side (72 px × 0.7-1.25)
  it.each([
    [400, 0.82, 50.4],
    [500, 0.82, 72 * (500 / 676)],
    [600, 600 / 676, 72 * (600 / 676)],
    [676, 1, 72],
    [800, 800 / 676, 72 * (800 / 676)],
    // Past the page's limit the orb still grows, up to its own.
    [830, 1.2, 72 * (830 / 676)],
    [1000, 1.2, 90],
  ])("at %i px tall scales by %f with an orb of %f px", (height, scale, orbSize) => {
    const layout = v3LayoutPoint(height, 1000);
    expect(layout.scale).toBeCloseTo(scale, 10);
    expect(layout.orbSize).toBeCloseTo(orbSize, 10);
    expect(layout.orbX).toBe(500);
    expect(layout.orbY).toBeCloseTo((height * 64) / 676, 10);
  });

  it("treats a page not measured yet as the reference height", () => {
    expect(v3LayoutPoint(0, 0)).toMatchObject({ scale: 1, orbSize: 72, orbY: 0 });
  });
});
