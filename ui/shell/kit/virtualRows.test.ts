import { describe, expect, it } from "vitest";
import { gridColumnCount, placeSlots } from "./virtualRows";

const row = (index: number, size = 50, gap = 10, margin = 100) => ({
  index,
  start: margin + index * (size + gap),
  end: margin + index * (size + gap) + size,
});

describe("placeSlots", () => {
  // 100 rows of 50 px with 10 px between them, the list 100 px down its scroller: 5,990 px tall.
  const frame = { margin: 100, gap: 10, total: 100 * 60 - 10 };

  it("keeps the rows not drawn as the space above and below one run", () => {
    const placed = placeSlots(
      [10, 11, 12].map((i) => row(i)),
      frame,
    );
    expect(placed.slots).toEqual([{ kind: "rows", rows: [10, 11, 12] }]);
    expect(placed.top).toBe(600);
    // Drawn: 600 above, three rows and two gaps (170), the rest below.
    expect(placed.top + 170 + placed.bottom).toBe(frame.total);
  });

  it("leaves a far row (the focused one) its own place, the gap's CSS space counted", () => {
    const placed = placeSlots(
      [2, 50, 51].map((i) => row(i)),
      frame,
    );
    expect(placed.slots).toEqual([
      { kind: "rows", rows: [2] },
      { kind: "gap", key: "gap-before-50", height: 47 * 60 - 10 },
      { kind: "rows", rows: [50, 51] },
    ]);
    // Row 2, its gap, the spacer, its gap, rows 50-51 and their gap, then the rest: the whole list.
    const spacer = placed.slots[1].kind === "gap" ? placed.slots[1].height : 0;
    expect(placed.top + 50 + 10 + spacer + 10 + 110 + placed.bottom).toBe(frame.total);
  });

  it("draws nothing and keeps the height when no row is in range", () => {
    expect(placeSlots([], frame)).toEqual({ top: 0, bottom: frame.total, slots: [] });
  });
});

describe("gridColumnCount", () => {
  it.each([
    ["240px 240px 240px", 3],
    ["[a] 300px [b] 300px [c]", 2],
    ["612px", 1],
    ["none", 1],
    ["", 1],
  ])("%j shows %i columns", (template, columns) => {
    expect(gridColumnCount(template)).toBe(columns);
  });
});
