// The agent spec as the editor handles it: a plain JSON document that the box stores and runs.
// Every operation of this folder takes a spec and gives a new one; none changes its arguments.

export type JsonValue =
  string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };
export type JsonObject = { [key: string]: JsonValue };

export interface SpecStep {
  id: string;
  node: string;
  in: JsonObject;
  config: JsonObject;
  /** Only a "map" step carries one; the editor keeps it as it is. */
  graph?: JsonValue;
  [key: string]: JsonValue | undefined;
}

export interface SpecSource {
  id: string;
  type: string;
  config: JsonObject;
  [key: string]: JsonValue | undefined;
}

export interface SpecTrigger {
  type: string;
  [key: string]: JsonValue | undefined;
}

export interface AgentSpec {
  apiVersion?: JsonValue;
  kind?: JsonValue;
  metadata: JsonObject;
  trigger?: SpecTrigger;
  inputs?: JsonValue;
  sources?: SpecSource[];
  graph: SpecStep[];
  policy?: JsonObject;
  tests?: JsonValue;
  [key: string]: JsonValue | SpecStep[] | SpecSource[] | SpecTrigger | undefined;
}

export type IssueSeverity = "error" | "warn";

export interface SpecIssue {
  code: string;
  node?: string;
  message: string;
  severity: IssueSeverity;
}

export const isObject = (value: unknown): value is JsonObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const text = (value: unknown): string => (typeof value === "string" ? value : "");

function readStep(value: unknown): SpecStep | null {
  if (!isObject(value)) return null;
  return {
    ...value,
    id: text(value.id),
    node: text(value.node),
    in: isObject(value.in) ? value.in : {},
    config: isObject(value.config) ? value.config : {},
  };
}

function readSource(value: unknown): SpecSource | null {
  if (!isObject(value)) return null;
  return {
    ...value,
    id: text(value.id),
    type: text(value.type),
    config: isObject(value.config) ? value.config : {},
  };
}

/**
 * Reads a stored or pasted spec: a missing or malformed `in`, `config`, `sources` or `graph` is
 * read as empty, so no later operation has to guard against them. Keys keep their order.
 */
export function readSpec(value: JsonObject): AgentSpec {
  const spec: AgentSpec = {
    ...value,
    metadata: isObject(value.metadata) ? value.metadata : {},
    graph: [],
  };
  // Put back in their own place the keys the spread already ordered.
  spec.graph = Array.isArray(value.graph)
    ? value.graph.map(readStep).filter((s): s is SpecStep => s !== null)
    : [];
  if ("sources" in value) {
    spec.sources = Array.isArray(value.sources)
      ? value.sources.map(readSource).filter((s): s is SpecSource => s !== null)
      : [];
  }
  if ("trigger" in value) {
    spec.trigger = isObject(value.trigger)
      ? { ...value.trigger, type: text(value.trigger.type) || "manual" }
      : { type: "manual" };
  }
  if ("policy" in value && !isObject(value.policy)) delete spec.policy;
  return spec;
}

/** The spec of an agent that has none yet: a manual trigger and an empty graph. */
export function emptySpec(name: string): AgentSpec {
  return {
    apiVersion: "velmora/v1",
    kind: "Agent",
    metadata: { name },
    trigger: { type: "manual" },
    graph: [],
  };
}

export const triggerType = (spec: AgentSpec): string => spec.trigger?.type || "manual";

export const sourcesOf = (spec: AgentSpec): SpecSource[] => spec.sources ?? [];

/** The object without one key, the others in their order. */
export const withoutKey = (object: JsonObject, key: string): JsonObject =>
  Object.fromEntries(Object.entries(object).filter(([k]) => k !== key));
