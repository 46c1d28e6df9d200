import { describe, expect, it } from "vitest";
import { canonicalJson, foldedLineDiff, foldedLineText, lineDiff } from "./lineDiff";

const signs = (lines: { sign: string; text: string }[]) => lines.map((l) => `${l.sign}${l.text}`);

describe("lineDiff", () => {
  it("takes the old line as removed first on a tie, the v3 form the new line first", () => {
    expect(signs(lineDiff("a\nb", "b\na").lines)).toEqual(["-a", " b", "+a"]);
    expect(signs(foldedLineDiff("a\nb", "b\na"))).toEqual(["+b", " a", "-b"]);
  });

  it("counts the added and removed lines and keeps the common ones", () => {
    const diff = lineDiff("uno\ndos\ntres", "uno\nDOS\ntres\ncuatro");
    expect(signs(diff.lines)).toEqual([" uno", "-dos", "+DOS", " tres", "+cuatro"]);
    expect([diff.added, diff.removed]).toEqual([2, 1]);
    expect(lineDiff("", "x").lines).toEqual([{ sign: "+", text: "x" }]);
  });

  it("folds unchanged stretches in the v3 form, keeping each change's neighbours", () => {
    const before = ["a", "b", "c", "d", "e", "f", "g", "h"].join("\n");
    const after = ["a", "b", "c", "D", "e", "f", "g", "h"].join("\n");
    expect(foldedLineDiff(before, after).map(foldedLineText)).toEqual([
      "  …",
      "  c",
      "+ D",
      "- d",
      "  e",
      "  …",
    ]);
  });
});

describe("canonicalJson", () => {
  it("reads the same whatever the key order, at every depth", () => {
    const one = { b: 1, a: { y: [{ q: 1, p: 2 }], x: null } };
    const two = { a: { x: null, y: [{ p: 2, q: 1 }] }, b: 1 };
    expect(canonicalJson(one)).toBe(canonicalJson(two));
    expect(canonicalJson(one).split("\n").slice(0, 3)).toEqual(["{", '  "a": {', '    "x": null,']);
  });
});
