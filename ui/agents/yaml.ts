// The spec as YAML text and back. The core schema keeps "2025-03-01", "yes" and the like as
// text (the default schema would turn a date into a timestamp the box never asked for), and
// js-yaml 4's load builds no functions from tags such as !!js/function.
import { CORE_SCHEMA, dump, load } from "js-yaml";
import { isObject, readSpec, type AgentSpec } from "./spec";

export const YAML_NOT_OBJECT = "El YAML debe ser un objeto (apiVersion, kind, metadata, graph…).";
export const YAML_NO_GRAPH = "Falta `graph` (lista de pasos).";
export const YAML_NO_METADATA = "Falta `metadata` con `name`.";

export function dumpSpecYaml(spec: AgentSpec): string {
  return dump(spec, { schema: CORE_SCHEMA, lineWidth: -1, noRefs: true, sortKeys: false });
}

/** A stored version's spec as the v3 versions compare it: lines of at most 110 characters. */
export function dumpVersionYaml(spec: unknown): string {
  return dump(spec, { schema: CORE_SCHEMA, lineWidth: 110, noRefs: true, sortKeys: false });
}

export type YamlResult = { type: "ok"; spec: AgentSpec } | { type: "error"; error: string };

export function parseSpecYaml(text: string): YamlResult {
  let value: unknown;
  try {
    value = load(text, { schema: CORE_SCHEMA });
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    return { type: "error", error: message.split("\n")[0] };
  }
  if (!isObject(value)) return { type: "error", error: YAML_NOT_OBJECT };
  if (!Array.isArray(value.graph)) return { type: "error", error: YAML_NO_GRAPH };
  if (!isObject(value.metadata)) return { type: "error", error: YAML_NO_METADATA };
  return { type: "ok", spec: readSpec(value) };
}
