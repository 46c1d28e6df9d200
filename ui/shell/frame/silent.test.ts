import { describe, expect, it } from "vitest";
import { formatSilentLeft, silentNoticeText } from "./silent";

describe("formatSilentLeft", () => {
  it.each([
    [0, ""],
    [45, "45s"],
    [60, "1m"],
    [90, "1m"],
    [3600, "1h"],
    [3700, "1h 1m"],
    [86399, "23h 59m"],
    [86400, "1d"],
    [90000, "1d"],
    [-5, ""],
    [Number.NaN, ""],
  ])("%d s left reads %j", (seconds, text) => {
    expect(formatSilentLeft(seconds)).toBe(text);
  });

  it("reads a time that is not a number as nothing", () => {
    expect(formatSilentLeft("90" as unknown as number)).toBe("");
    expect(formatSilentLeft(null as unknown as number)).toBe("");
  });
});

describe("silentNoticeText", () => {
  it("writes minutes and two-digit seconds within a day", () => {
    expect(silentNoticeText(59)).toBe("En silencio · 0:59");
    expect(silentNoticeText(3700)).toBe("En silencio · 61:40");
    expect(silentNoticeText(86399)).toBe("En silencio · 1439:59");
    expect(silentNoticeText(86400)).toBe("En silencio");
  });
});
