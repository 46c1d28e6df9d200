import { describe, expect, it } from "vitest";
import { cleanSpeechText, groupSentences, speechChunks, splitSentences } from "./speechText";

// A sentence of exactly n characters, its full stop and trailing space included.
const sentence = (n: number, letter = "a") => `${letter.repeat(n - 2)}. `;

describe("cleanSpeechText", () => {
  it.each([
    ["code block", "Mira:\n```ts\nconst x = 1;\n```\nListo.", "Mira: Listo."],
    ["reasoning block", "<think>debo calcular</think>Son 4.", "Son 4."],
    [
      "Markdown marks",
      "# Título\n**negrita** _cursiva_ ~tachado~ `código`",
      " Título\nnegrita cursiva tachado código",
    ],
    ["runs of white space", "Hola   mundo\n\n\tadiós", "Hola mundo adiós"],
    ["a lone line feed kept as a stop", "uno\ndos", "uno\ndos"],
  ])("removes or collapses a %s", (_, text, spoken) => {
    expect(cleanSpeechText(text)).toBe(spoken);
  });

  it("speaks neither block when both stand in one answer", () => {
    const answer = "<think>\nplan\n</think>Aquí va:\n```\nrm -rf /\n```\nHecho.";
    expect(speechChunks(answer).join(" ")).not.toMatch(/plan|rm -rf/);
  });
});

describe("splitSentences", () => {
  it.each([
    ["Hola. ¿Cómo estás? ¡Bien!", ["Hola.", " ¿Cómo estás?", " ¡Bien!"]],
    ["Sin punto final", ["Sin punto final"]],
    ["Espera... ya", ["Espera...", " ya"]],
    ["...", ["..."]],
    ["Mide 3.5 metros.", ["Mide 3.", "5 metros."]],
  ])("splits %j", (text, sentences) => {
    expect(splitSentences(text)).toEqual(sentences);
  });
});

describe("groupSentences", () => {
  it.each([
    ["six sentences of 100 into three of about 200", Array(6).fill(sentence(100)), [199, 199, 199]],
    ["one sentence of 400 sent whole", [sentence(400)], [399]],
    [
      "a sentence that would pass 250 starts the next piece",
      [sentence(200), sentence(60)],
      [199, 59],
    ],
    ["pieces fill up to exactly 250", [sentence(125), sentence(125)], [249]],
  ])("groups %s", (_, sentences, lengths) => {
    expect(groupSentences(sentences).map((chunk) => chunk.length)).toEqual(lengths);
  });

  it("keeps a decimal's two halves in one piece", () => {
    expect(speechChunks("Mide 3.5 metros.")).toEqual(["Mide 3.5 metros."]);
  });

  it("drops a blank last piece", () => {
    expect(groupSentences(["Hola.", "   "])).toEqual(["Hola."]);
  });
});
