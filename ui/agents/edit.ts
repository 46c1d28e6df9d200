// Editing the graph and its sources: new ids, removing with rewiring, connecting, and the lists
// of outputs and inputs offered when two steps are joined.
import type { NodeType, SourceType } from "./kinds";
import { parseStepRef, refText } from "./refs";
import {
  sourcesOf,
  withoutKey,
  type AgentSpec,
  type JsonObject,
  type SpecSource,
  type SpecStep,
} from "./spec";

/** A free lower-case id from a proposal, never one of `taken`. */
export function slugStepId(proposal: string, taken: Iterable<string>): string {
  let id = proposal
    .toLowerCase()
    .replace(/[^a-z0-9_]+/g, "_")
    .replace(/^_+|_+$/g, "");
  if (id === "") id = "paso";
  id = id.replace(/^[^a-z]+/, "");
  if (id === "") id = "paso";
  const used = new Set(taken);
  if (!used.has(id)) return id;
  for (let n = 2; ; n += 1) {
    if (!used.has(`${id}_${n}`)) return `${id}_${n}`;
  }
}

const emptyConfig = (keys: readonly string[] | undefined): JsonObject =>
  Object.fromEntries((keys ?? []).map((key) => [key, ""]));

export function addStep(
  spec: AgentSpec,
  node: string,
  catalogue: readonly NodeType[],
): { spec: AgentSpec; id: string } {
  const dot = node.indexOf(".");
  const proposal = dot < 0 ? node : node.slice(dot + 1).replaceAll(".", "_");
  const id = slugStepId(proposal, [...spec.graph.map((s) => s.id), "inputs", "item"]);
  const type = catalogue.find((t) => t.name === node);
  const step: SpecStep = { id, node, in: {}, config: emptyConfig(type?.required_config) };
  return { spec: { ...spec, graph: [...spec.graph, step] }, id };
}

export function addSource(
  spec: AgentSpec,
  type: string,
  catalogue: readonly SourceType[],
): { spec: AgentSpec; id: string } {
  const sources = sourcesOf(spec);
  const id = slugStepId(
    type,
    sources.map((s) => s.id),
  );
  const listed = catalogue.find((t) => t.name === type);
  const source: SpecSource = { id, type, config: emptyConfig(listed?.required_config) };
  return { spec: { ...spec, sources: [...sources, source] }, id };
}

/**
 * Takes a step out; whoever read it directly now reads what it read first (its first reference
 * input), or loses that input when it read none. References nested in lists or objects stay.
 */
export function removeStep(spec: AgentSpec, id: string): AgentSpec {
  const removed = spec.graph.find((step) => step.id === id);
  if (!removed) return spec;
  const replacement = Object.values(removed.in).find((value) => parseStepRef(value) !== null);
  const graph = spec.graph
    .filter((step) => step.id !== id)
    .map((step) => {
      const readsRemoved = Object.values(step.in).some((v) => parseStepRef(v)?.source === id);
      if (!readsRemoved) return step;
      const rewired: JsonObject = {};
      for (const [input, value] of Object.entries(step.in)) {
        if (parseStepRef(value)?.source !== id) rewired[input] = value;
        else if (replacement !== undefined) rewired[input] = replacement;
      }
      return { ...step, in: rewired };
    });
  return { ...spec, graph };
}

export function removeSource(spec: AgentSpec, id: string): AgentSpec {
  return { ...spec, sources: sourcesOf(spec).filter((source) => source.id !== id) };
}

export function setSourceConfig(spec: AgentSpec, id: string, config: JsonObject): AgentSpec {
  return {
    ...spec,
    sources: sourcesOf(spec).map((source) => (source.id === id ? { ...source, config } : source)),
  };
}

const mapStep = (spec: AgentSpec, id: string, change: (step: SpecStep) => SpecStep) => ({
  ...spec,
  graph: spec.graph.map((step) => (step.id === id ? change(step) : step)),
});

export function connectSteps(
  spec: AgentSpec,
  from: string,
  field: string,
  to: string,
  input: string,
): AgentSpec {
  return mapStep(spec, to, (step) => ({
    ...step,
    in: { ...step.in, [input]: refText(from, field) },
  }));
}

export function disconnectInput(spec: AgentSpec, id: string, input: string): AgentSpec {
  return mapStep(spec, id, (step) => ({ ...step, in: withoutKey(step.in, input) }));
}

/** The output fields offered when connecting from this step. */
export function stepOutputs(step: SpecStep, type: NodeType | undefined, spec: AgentSpec): string[] {
  const fields = [...(type?.outputs ?? [])];
  if (!type || type.open_outputs) {
    for (const other of spec.graph) {
      for (const value of Object.values(other.in)) {
        const ref = parseStepRef(value);
        if (ref?.source === step.id) fields.push(ref.field);
      }
    }
  }
  // An approval passes on what it was given, whatever the catalogue lists.
  if (step.node === "approval") fields.push(...Object.keys(step.in));
  return [...new Set(fields)];
}

/** The input names offered when connecting into a step of this type. */
export function stepInputs(type: NodeType | undefined): string[] {
  if (!type) return [];
  return [...new Set([...type.required_inputs, ...(type.allowed_inputs ?? [])])];
}

/** Whether the target's input name is a choice (a listed type with its allowed inputs). */
export const inputsAreClosed = (type: NodeType | undefined): boolean =>
  Boolean(type && type.allowed_inputs !== null);

/** Whether the source's output field is a choice (a listed type with closed outputs). */
export const outputsAreClosed = (type: NodeType | undefined): boolean =>
  Boolean(type && !type.open_outputs);

export function renameSpec(spec: AgentSpec, name: string): AgentSpec {
  return { ...spec, metadata: { ...spec.metadata, name } };
}

/** Sets a policy key, or removes it for an empty value. */
export function setPolicyValue(
  spec: AgentSpec,
  key: string,
  value: string | number | undefined,
): AgentSpec {
  const policy = spec.policy ?? {};
  if (value === undefined || value === "") return { ...spec, policy: withoutKey(policy, key) };
  return { ...spec, policy: { ...policy, [key]: value } };
}
