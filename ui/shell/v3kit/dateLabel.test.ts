import { describe, expect, it } from "vitest";
import { v3DateLabel } from "./dateLabel";

// Local dates, so the table holds in any time zone.
const at = (y: number, m: number, d: number, h: number, min: number) =>
  new Date(y, m - 1, d, h, min);

describe("v3DateLabel", () => {
  it.each([
    ["today in the morning", at(2026, 12, 15, 9, 5), at(2026, 12, 15, 18, 0), "hoy 9:05"],
    ["yesterday in the morning", at(2026, 12, 14, 9, 5), at(2026, 12, 15, 18, 0), "ayer 9:05"],
    [
      "yesterday a minute before midnight",
      at(2026, 12, 14, 23, 59),
      at(2026, 12, 15, 0, 1),
      "ayer 23:59",
    ],
    ["two days ago", at(2026, 12, 13, 23, 59), at(2026, 12, 15, 0, 1), "13/12 23:59"],
    ["yesterday across a new year", at(2026, 12, 31, 20, 0), at(2027, 1, 1, 8, 0), "ayer 20:00"],
    ["last year", at(2025, 3, 7, 14, 30), at(2026, 12, 15, 10, 0), "7/3 14:30"],
    [
      "an ISO text of today",
      at(2026, 12, 15, 7, 0).toISOString(),
      at(2026, 12, 15, 8, 0),
      "hoy 7:00",
    ],
  ])("labels %s", (_case, date, now, label) => {
    expect(v3DateLabel(date, now)).toBe(label);
  });

  it.each([null, undefined, "", "ayer", "2026-13-45T99:00"])("gives nothing for %j", (date) => {
    expect(v3DateLabel(date, at(2026, 12, 15, 8, 0))).toBe("");
  });
});
