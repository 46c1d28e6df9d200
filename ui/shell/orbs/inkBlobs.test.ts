import { describe, expect, it } from "vitest";
import { inkBlobFill, inkBlobRadius, inkFrame, inkPointerMove, STILL_DRIFT } from "./inkBlobs";

describe("the ink orb's drift", () => {
  it("clamps a large pointer move at 30 px, then eases back to rest", () => {
    let d = inkPointerMove(STILL_DRIFT, 1000, -1000);
    expect([d.offsetX, d.offsetY]).toEqual([30, -30]);
    d = inkPointerMove(d, 500, -500);
    expect([d.offsetX, d.offsetY]).toEqual([30, -30]);

    const first = inkFrame(d);
    expect(first.offsetX).toBeCloseTo(28.5, 10);
    // The centre trails the offset by 3 % per frame.
    expect(first.centreX).toBeCloseTo(28.5 * 0.03, 10);

    let later = first;
    for (let i = 0; i < 200; i++) later = inkFrame(later);
    expect(Math.abs(later.offsetX)).toBeLessThan(0.01);
    expect(Math.abs(later.centreX)).toBeLessThan(Math.abs(first.centreX) * 3);
    for (let i = 0; i < 600; i++) later = inkFrame(later);
    expect(Math.abs(later.centreX)).toBeLessThan(0.01);
  });

  it("adds 0.15 of a small move and ignores one that is not a number", () => {
    const d = inkPointerMove(STILL_DRIFT, 20, -10);
    expect([d.offsetX, d.offsetY]).toEqual([3, -1.5]);
    expect(inkPointerMove(d, NaN, 4)).toBe(d);
  });
});

describe("the ink orb's blobs", () => {
  it.each([
    [2, 0.35],
    [1, 0.35 * 0.85],
    [0, 0.35 * 0.7],
  ])("blob %s stays within 10 %% of %s × size", (v, share) => {
    for (let t = 0; t < 5; t += 0.37)
      for (let a = 0; a < Math.PI * 2; a += 0.3) {
        const r = inkBlobRadius(100, v, a, t);
        expect(r).toBeGreaterThanOrEqual(share * 100 * 0.9 - 1e-9);
        expect(r).toBeLessThanOrEqual(share * 100 * 1.1 + 1e-9);
      }
  });

  it("fills the core dark and the outer blobs faintly", () => {
    expect(inkBlobFill(0)).toEqual(["#1a1a1a", "#404040"]);
    expect(inkBlobFill(1)).toEqual(["rgba(100,100,98,0.15)", "rgba(140,138,130,0.045)"]);
    expect(inkBlobFill(2)).toEqual(["rgba(100,100,98,0.1)", "rgba(140,138,130,0.03)"]);
  });
});
