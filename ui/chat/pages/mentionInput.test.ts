import { describe, expect, it } from "vitest";
import { chooseMention, mentionAt } from "./mentionInput";

describe("where a mention starts", () => {
  it.each([
    ["@C:\\Us", 6, { start: 0, query: "C:\\Us" }],
    ["abre @/home/ana y", 15, { start: 5, query: "/home/ana" }],
    ["abre @/home/ana y", 17, null],
    ["solo @", 6, null],
    ["ana@correo.es", 13, null],
    ["@uno @dos", 9, { start: 5, query: "dos" }],
  ])("%j with the cursor at %i", (text, cursor, expected) => {
    expect(mentionAt(text, cursor)).toEqual(expected);
  });
});

describe("choosing a row", () => {
  it.each([
    ["a Windows folder", "mira @C:\\Us", "C:\\Users", true, "mira @C:\\Users\\", true],
    ["a POSIX folder", "@/home/a", "/home/ana", true, "@/home/ana/", true],
    ["a folder already closed", "@/ho", "/home/", true, "@/home/", true],
    ["a file", "lee @/home/ana/no", "/home/ana/notas.md", false, "lee @/home/ana/notas.md ", false],
  ])("%s", (_, text, path, isDirectory, expected, stillOpen) => {
    const mention = mentionAt(text, text.length);
    if (!mention) throw new Error("no mention");
    const next = chooseMention(text, mention, path, isDirectory);
    expect(next.text).toBe(expected);
    expect(next.cursor).toBe(expected.length);
    expect(mentionAt(next.text, next.cursor) !== null).toBe(stillOpen);
  });

  it("keeps the text after the cursor", () => {
    const text = "abre @/ho y dime";
    const mention = mentionAt(text, 9);
    if (!mention) throw new Error("no mention");
    expect(chooseMention(text, mention, "/home/ana/notas.md", false)).toEqual({
      text: "abre @/home/ana/notas.md  y dime",
      cursor: 25,
    });
  });
});
