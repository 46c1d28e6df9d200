import { describe, expect, it } from "vitest";
import type { ConversationSummary } from "../types";
import {
  groupConversations,
  groupOf,
  lastFolder,
  v3FileKind,
  v3FileSize,
  v3RelativeTime,
} from "./v3Rules";

const at = (y: number, m: number, d: number, h = 12, min = 0) =>
  new Date(y, m - 1, d, h, min).getTime();

describe("the list's day groups", () => {
  it.each([
    ["earlier today", at(2026, 12, 15, 8), at(2026, 12, 15, 20), "Hoy"],
    [
      "a minute before midnight, seen just after it",
      at(2026, 12, 14, 23, 59),
      at(2026, 12, 15, 0, 1),
      "Ayer",
    ],
    ["yesterday morning", at(2026, 12, 14, 6), at(2026, 12, 15, 22), "Ayer"],
    ["six days back", at(2026, 12, 9, 23, 30), at(2026, 12, 15, 0, 10), "Esta semana"],
    ["seven days back", at(2026, 12, 8, 23, 59), at(2026, 12, 15, 0, 0), "Antes"],
    ["saved ahead of this clock", at(2026, 12, 16, 9), at(2026, 12, 15, 9), "Hoy"],
    ["across a month's end", at(2026, 11, 30, 12), at(2026, 12, 1, 9), "Ayer"],
  ])("%s", (_, savedAt, now, group) => {
    expect(groupOf(savedAt, now)).toBe(group);
  });

  it("pins the briefing apart and leaves out empty groups", () => {
    const now = at(2026, 12, 15, 12);
    const entry = (id: string, savedAt: number, kind: "briefing" | "normal" = "normal") =>
      ({ id, title: id, messages: [], savedAt, kind }) as ConversationSummary;
    const { briefing, groups } = groupConversations(
      [entry("b", now, "briefing"), entry("hoy", now), entry("viejo", at(2026, 10, 1))],
      now,
    );
    expect(briefing?.id).toBe("b");
    expect(groups.map((g) => [g.label, g.items.map((c) => c.id)])).toEqual([
      ["Hoy", ["hoy"]],
      ["Antes", ["viejo"]],
    ]);
  });
});

describe("relative times", () => {
  const now = at(2026, 12, 15, 12);
  const minutes = (n: number) => now - n * 60_000;
  it.each([
    [0.4 * 60_000, "ahora"],
    [59 * 60_000, "hace 59 min"],
    [61 * 60_000, "hace 1 h"],
    [23 * 3_600_000, "hace 23 h"],
    [25 * 3_600_000, "ayer"],
    [47 * 3_600_000, "ayer"],
    [49 * 3_600_000, "hace 2 días"],
    [-5 * 60_000, "ahora"],
  ])("%d ms ago reads %j", (ago, text) => {
    expect(v3RelativeTime(now - ago, now)).toBe(text);
  });
  it("rounds the minutes before choosing the unit", () => {
    expect(v3RelativeTime(minutes(59.6), now)).toBe("hace 1 h");
  });
});

describe("a file row's texts", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1535, "1 KB"],
    [1536, "2 KB"],
    [1024 * 1024 - 1, "1024 KB"],
    [1024 * 1024, "1.0 MB"],
    [5.25 * 1024 * 1024, "5.3 MB"],
    [Number.NaN, ""],
    ["12", ""],
  ])("size %j reads %j", (size, text) => {
    expect(v3FileSize(size)).toBe(text);
  });

  it.each([
    [{ name: "plan.md", ext: ".md" }, "MD"],
    [{ name: "datos.tar.gz", ext: "gz" }, "GZ"],
    [{ name: "LEEME", ext: "" }, "Archivo"],
    [{ name: "raro", ext: undefined as unknown as string }, "Archivo"],
  ])("%j is of kind %j", (file, kind) => {
    expect(v3FileKind(file)).toBe(kind);
  });

  it.each([
    ["Documentos/Informes", "Informes"],
    ["C:\\Users\\ana\\", "ana"],
    ["", ""],
    [undefined, ""],
  ])("subfolder %j shows %j", (subfolder, shown) => {
    expect(lastFolder(subfolder)).toBe(shown);
  });
});
