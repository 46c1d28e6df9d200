import { describe, expect, it } from "vitest";
import { splitThinkForm, thinkForm } from "./thinkForm";

describe("think form", () => {
  it.each([
    ["no reasoning", "", "Hola", true, "Hola"],
    ["reasoning still running", "pienso", "", false, "<think>pienso"],
    ["reasoning then answer", "pienso", "Hola", true, "<think>pienso</think>Hola"],
    ["answer begun but still empty", "pienso", "", true, "<think>pienso</think>"],
  ])("writes %s", (_, reasoning, answer, begun, content) => {
    expect(thinkForm(reasoning, answer, begun)).toBe(content);
  });

  it.each([
    ["plain answer", "  Hola", { reasoning: null, reasoningRunning: false, answer: "Hola" }],
    [
      "reasoning then text",
      "<think> pienso \n</think>\n\nHola",
      { reasoning: "pienso", reasoningRunning: false, answer: "Hola" },
    ],
    [
      "reasoning only, still running",
      "<think>pienso y sigo",
      { reasoning: "pienso y sigo", reasoningRunning: true, answer: "" },
    ],
    [
      "leading white space before the tag",
      "\n  <think>a</think> b",
      { reasoning: "a", reasoningRunning: false, answer: "b" },
    ],
    [
      "repeated tags: only the first pair is reasoning",
      "<think>a</think>b<think>c</think>d",
      { reasoning: "a", reasoningRunning: false, answer: "b<think>c</think>d" },
    ],
    [
      "a second opening tag inside the reasoning",
      "<think>a<think>b</think>c",
      { reasoning: "a<think>b", reasoningRunning: false, answer: "c" },
    ],
    ["empty", "", { reasoning: null, reasoningRunning: false, answer: "" }],
  ])("splits %s for display", (_, content, split) => {
    expect(splitThinkForm(content)).toEqual(split);
  });

  it("splits what it writes back into the same reasoning and answer", () => {
    const split = splitThinkForm(thinkForm("razono", "Respuesta", true));
    expect([split.reasoning, split.answer]).toEqual(["razono", "Respuesta"]);
  });
});
