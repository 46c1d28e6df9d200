import { describe, expect, it } from "vitest";
import { codeFromCells, normalizeCodeInput, normalizePairingCode } from "./codes";

describe("normalizePairingCode", () => {
  it.each([
    ["blanks around and inside, lower case", " vlm1-ab12 -cd34 ", "VLM1-AB12-CD34"],
    ["a link with the parameter in capitals", "velmora1://pair?C=vlm1-ab12-cd34", "VLM1-AB12-CD34"],
    [
      "a link's parameter after another one",
      "https://x.example/p?a=1&c=VLM1-AB12-CD34",
      "VLM1-AB12-CD34",
    ],
    ["an escaped dash in the parameter", "?c=VLM1%2DAB12-CD34", "VLM1-AB12-CD34"],
    ["a malformed escape", "?c=VLM1%ZZAB12-CD34", null],
    ["a lone percent sign", "?c=%", null],
    ["a short last group", "VLM1-AB12-CD3", null],
    ["a letter outside A-Z", "VLM1-AB12-CDÑ4", null],
    ["a symbol inside a group", "VLM1-AB_2-CD34", null],
    ["another prefix", "VLM2-AB12-CD34", null],
    ["the code without its dashes", "VLM1AB12CD34", null],
    ["nothing", "", null],
  ])("%s", (_case, text, code) => {
    expect(normalizePairingCode(text)).toBe(code);
  });
});

describe("normalizeCodeInput", () => {
  it.each([
    ["the whole code without dashes", "VLM1AB12CD34", "AB12CD34"],
    ["a link's parameter in lower case", "c=ab12-cd34", "AB12CD34"],
    ["a pasted link with the prefix", "velmora1://pair?c=VLM1-AB12-CD34", "AB12CD34"],
    ["the prefix alone, being typed", "VLM1", "VLM1"],
    ["eight cells that begin like the prefix", "VLM1ABCD", "VLM1ABCD"],
    ["symbols and blanks dropped", " ab-12 cd.34 ", "AB12CD34"],
    ["more than eight characters", "AB12CD34EF", "AB12CD34"],
  ])("%s", (_case, text, cells) => {
    expect(normalizeCodeInput(text)).toBe(cells);
  });

  it("gives the cells back as a code the pairing rule accepts", () => {
    expect(normalizePairingCode(codeFromCells(normalizeCodeInput("c=ab12-cd34")))).toBe(
      "VLM1-AB12-CD34",
    );
  });
});
