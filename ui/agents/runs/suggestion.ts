// A suggested prompt put into the spec: only into a step that is still there and still an "llm."
// step, so a suggestion never lands on a step the user replaced meanwhile.
import type { AgentSpec } from "../spec";

export const STEP_GONE_TEXT = "El paso ya no existe o no es un paso llm.";

export function applySuggestion(
  spec: AgentSpec,
  stepId: string,
  field: string,
  prompt: string,
): AgentSpec | null {
  const target = spec.graph.find((step) => step.id === stepId);
  if (!target || !target.node.startsWith("llm.")) return null;
  return {
    ...spec,
    graph: spec.graph.map((step) =>
      step.id === stepId ? { ...step, config: { ...step.config, [field]: prompt } } : step,
    ),
  };
}

/** The step's current text of the field, for the diff against the suggestion. */
export function currentPrompt(spec: AgentSpec, stepId: string, field: string): string {
  const value = spec.graph.find((step) => step.id === stepId)?.config[field];
  return typeof value === "string" ? value : "";
}
