// Small specs the agents' tests build on.
import type { AgentSpec, JsonObject, SpecStep } from "./spec";

export const step = (
  id: string,
  node: string,
  input: JsonObject = {},
  config: JsonObject = {},
): SpecStep => ({
  id,
  node,
  in: input,
  config,
});

export const specOf = (...graph: SpecStep[]): AgentSpec => ({
  apiVersion: "velmora/v1",
  kind: "Agent",
  metadata: { name: "prueba" },
  trigger: { type: "manual" },
  graph,
});

/** a → b → c, each reading the one before through `text`. */
export const chain = () =>
  specOf(
    step("a", "llm.chat", { task: "$inputs.input_text" }),
    step("b", "llm.chat", { task: "$a.text" }),
    step("c", "notify.telegram", { text: "$b.text" }),
  );
