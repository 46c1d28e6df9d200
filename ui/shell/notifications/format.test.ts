import { describe, expect, it } from "vitest";
import { clock, elapsedSeconds, notificationDetails, relativeTime, truncate } from "./format";

const now = new Date(2026, 2, 20, 12, 0, 0).getTime();

describe("display texts", () => {
  it.each([
    [now - 59_000, "ahora"],
    [now - 60_000, "1 min"],
    [now - 59 * 60_000, "59 min"],
    [now - 3 * 3_600_000, "3 h"],
    [now - 6 * 86_400_000, "6 d"],
    [new Date(2026, 0, 4, 9).getTime(), "4 ene"],
    ["no es fecha", ""],
  ])("relativeTime(%s) is %j", (at, text) => {
    expect(relativeTime(at, now)).toBe(text);
  });

  it.each([
    [120, 120, 120],
    [130, 120, 120],
    [200, 200, 200],
    [201, 200, 200],
  ])("a %i-character text cut at %i has %i characters", (length, max, out) => {
    const cut = truncate("a".repeat(length), max);
    expect(cut).toHaveLength(out);
    expect(cut.endsWith("...")).toBe(length > max);
  });

  it("counts characters, not UTF-16 units, when cutting", () => {
    expect(truncate("😀".repeat(121), 120)).toBe(`${"😀".repeat(117)}...`);
  });

  it.each([
    [0, false, "0:00"],
    [65, false, "1:05"],
    [65, true, "01:05"],
    [-4, false, "0:00"],
  ])("clock(%i) is %s", (seconds, pad, text) => {
    expect(clock(seconds, pad)).toBe(text);
  });

  it.each([
    [now / 1000 - 90, 90],
    [now - 90_000, 90],
    [new Date(now - 30_000).toISOString(), 30],
    [null, 0],
    ["nunca", 0],
  ])("elapsedSeconds(%s) is %i", (start, seconds) => {
    expect(elapsedSeconds(start, now)).toBe(seconds);
  });

  it.each([
    [
      '{"path":"/docs/a.pdf","task_id":"t-123456789012345"}',
      { path: "/docs/a.pdf", taskId: "t-123456789012345" },
    ],
    [{ task_id: 42 }, { path: undefined, taskId: "42" }],
    ["{roto", {}],
    [null, {}],
  ])("notificationDetails(%j)", (value, out) => {
    expect(notificationDetails(value)).toEqual(out);
  });
});
