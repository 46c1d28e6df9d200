import { describe, expect, it } from "vitest";
import { handoffStart, placementFor, placementTransform, setOrbHandoff } from "./placement";

describe("placementFor", () => {
  it("centres the 380 px orb on the anchor and scales it to the anchor's width", () => {
    const p = placementFor({ left: 100, top: 60, width: 300, height: 300 });
    expect(p).toEqual({ x: 100 + 150 - 190, y: 60 + 150 - 190, scale: 300 / 380 });
    expect(placementTransform(p)).toBe(`translate(60px, 20px) scale(${300 / 380})`);
  });
});

describe("handoffStart", () => {
  const record = { x: 500, y: 300, size: 190, time: 10_000 };
  it.each([
    ["just recorded", 10_000, true],
    ["2.0 s earlier", 12_000, true],
    ["2,499 ms earlier", 12_499, true],
    ["exactly 2.5 s earlier", 12_500, false],
    ["3.0 s earlier", 13_000, false],
    ["recorded in the future (clock went back)", 9_000, false],
  ])("%s", (_, now, used) => {
    const start = handoffStart(now, record);
    expect(start).toEqual(used ? { x: 310, y: 110, scale: 0.5 } : null);
  });

  it("ignores a record with no usable size or centre", () => {
    expect(handoffStart(0, { x: NaN, y: 0, size: 100, time: 0 })).toBeNull();
    expect(handoffStart(0, { x: 0, y: 0, size: 0, time: 0 })).toBeNull();
  });

  it("reads the module's own record, stamped when it was set", () => {
    setOrbHandoff({ x: 20, y: 40, size: 380 }, 5_000);
    expect(handoffStart(6_000)).toEqual({ x: -170, y: -150, scale: 1 });
    expect(handoffStart(8_000)).toBeNull();
  });
});
