// References between steps: a value that is exactly "$source.field" reads another step's output
// (or a declared input, or the element of a map); every other text is a literal.
import { isObject, type AgentSpec, type JsonValue } from "./spec";

export interface StepRef {
  source: string;
  field: string;
}

export interface SpecEdge {
  from: string;
  to: string;
  field: string;
  input: string;
}

const REF = /^\$([a-z][a-z0-9_]*)\.([A-Za-z_][A-Za-z0-9_]*)$/;

/** The pattern an output field must match for "$step.field" to stay a reference. */
export const FIELD_NAME = /^[A-Za-z_][A-Za-z0-9_]*$/;
/** The pattern of an input name. */
export const INPUT_NAME = /^[a-z][a-z0-9_]*$/;

export function parseStepRef(value: unknown): StepRef | null {
  if (typeof value !== "string") return null;
  const match = REF.exec(value);
  return match ? { source: match[1], field: match[2] } : null;
}

export const refText = (source: string, field: string) => `$${source}.${field}`;

/** Every reference inside a value, walking into lists and object values. */
export function collectRefs(value: JsonValue | undefined): StepRef[] {
  if (Array.isArray(value)) return value.flatMap(collectRefs);
  if (isObject(value)) return Object.values(value).flatMap(collectRefs);
  const ref = parseStepRef(value);
  return ref ? [ref] : [];
}

/** The edges the top-level graph's references draw; map sub-graphs are not walked. */
export function specEdges(spec: AgentSpec): SpecEdge[] {
  const ids = new Set(spec.graph.map((step) => step.id));
  return spec.graph.flatMap((step) =>
    Object.entries(step.in).flatMap(([input, value]) =>
      collectRefs(value)
        .filter((ref) => ids.has(ref.source) && ref.source !== step.id)
        .map((ref) => ({ from: ref.source, to: step.id, field: ref.field, input })),
    ),
  );
}
