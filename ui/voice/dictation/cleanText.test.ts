import { describe, expect, it } from "vitest";
import { cleanDictationText, textToPaste } from "./cleanText";

describe("the text a dictation pastes", () => {
  it.each([
    ["a special-token tag before the words", "<|channel|>final<|message|>hola mundo", "hola mundo"],
    ["a plain tag", "<start>hola</start>", "hola"],
    ["the role word final, which a user may say", "al final del día", "al del día"],
    ["a word that only holds a role word", "finalmente", "finalmente"],
    ["a role word next to Spanish letters", "finalé usuario", "finalé usuario"],
    ["role words in any letter case", "Assistant: SYSTEM user dijo algo", ": dijo algo"],
    ["a bar between words", "a | b", "a b"],
    ["a stray angle bracket", "uno > dos < tres", "uno dos tres"],
    ["two lines", "primera línea\nsegunda línea", "primera línea segunda línea"],
    ["carriage returns and tabs", "uno\r\n\tdos  tres", "uno dos tres"],
    ["surrounding space", "  hola  ", "hola"],
  ])("%s", (_name, heard, pasted) => {
    expect(cleanDictationText(heard)).toBe(pasted);
  });

  it.each([
    [".", null],
    ["<|channel|><|message|>", null],
    ["   ", null],
    ["sí", "sí"],
    ["ok\n", "ok"],
  ])("%j is pasted as %j", (heard, pasted) => {
    expect(textToPaste(heard)).toBe(pasted);
  });
});
