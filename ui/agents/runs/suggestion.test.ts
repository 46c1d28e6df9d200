import { describe, expect, it } from "vitest";
import { specOf, step } from "../testSpecs";
import { applySuggestion, currentPrompt } from "./suggestion";

const spec = specOf(
  step(
    "chat",
    "llm.chat",
    { task: "$inputs.input_text" },
    { system_prompt: "Sé breve", temperature: 0.2 },
  ),
  step("limpiar", "transform", { text: "$chat.text" }, {}),
);

describe("applySuggestion", () => {
  it("sets the field of the llm step and keeps the rest of its config and the other steps", () => {
    const applied = applySuggestion(spec, "chat", "system_prompt", "Sé breve y concreto");
    expect(applied?.graph[0].config).toEqual({
      system_prompt: "Sé breve y concreto",
      temperature: 0.2,
    });
    expect(applied?.graph[1]).toBe(spec.graph[1]);
    expect(currentPrompt(spec, "chat", "system_prompt")).toBe("Sé breve");
  });

  it.each([["gone"], ["limpiar"]])("refuses step %j, missing or not an llm step", (id) => {
    expect(applySuggestion(spec, id, "system_prompt", "x")).toBeNull();
  });
});
