import { describe, expect, it } from "vitest";
import { conversationCount, keyTime } from "./times";

// A Wednesday at noon, local time.
const NOW = new Date(2024, 4, 15, 12, 0).getTime();
const at = (day: number, h: number, m: number) => new Date(2024, 4, day, h, m).toISOString();

describe("keyTime", () => {
  it.each([
    [at(15, 9, 5), "hoy a las 9:05"],
    [at(14, 23, 59), "ayer a las 23:59"],
    [at(13, 0, 0), "el lunes"],
    [at(9, 10, 0), "el jueves"],
    [at(8, 10, 0), "8 may"],
    [new Date(2023, 11, 31).toISOString(), "31 dic"],
    [null, ""],
    ["no es fecha", ""],
  ])("%s → %j", (value, expected) => {
    expect(keyTime(value, NOW)).toBe(expected);
  });

  it.each([
    [1, "1 conversación"],
    [2, "2 conversaciones"],
    [1234, "1,234 conversaciones"],
  ])("%i → %j", (n, expected) => {
    expect(conversationCount(n)).toBe(expected);
  });
});
