// A step's editable fields and how a typed text becomes a value of the spec.
import type { NodeType } from "./kinds";
import { parseStepRef } from "./refs";
import { withoutKey, type AgentSpec, type JsonObject, type JsonValue, type SpecStep } from "./spec";

export type FieldControl = "bool" | "number" | "json" | "textarea" | "text";
export type FieldGroup = "in" | "config";

export interface StepField {
  group: FieldGroup;
  key: string;
  label: string;
  required: boolean;
  control: FieldControl;
  /** The text the control starts with. */
  value: string;
  help: string;
}

export const REFERENCE_HELP = "Referencia a la salida de otro paso ($paso.campo).";

export const CONFIG_HELP: Record<string, string> = {
  system_prompt: "Instrucciones fijas para el modelo en este paso.",
  prompt: "Qué debe extraer o producir el modelo.",
  schema: "JSON Schema de la salida (objeto).",
  template: "Plantilla Jinja; las cifras las calcula el código, no el modelo.",
  code: "Python en sandbox aparte: solo stdlib (json, math, re, datetime, statistics, itertools, collections, decimal), sin red ni disco, 20 s. `inputs` trae las entradas; termina con `result = …` o imprime una línea JSON.",
  timeout_s: "Segundos máximos (tope 20).",
  expr: "Expresión Jinja que produce el valor.",
  table: "Tabla propia (letras, números y guiones bajos).",
  collection: "Colección RAG.",
  path: "Ruta relativa dentro de Mi Nube; {{ date }} lo pone el código.",
  source: "Id de la fuente declarada en `sources`.",
  tools: "Lista de tools permitidas en este paso.",
  max_tokens: "Tope de tokens de la respuesta.",
  format: "md, txt, docx o pdf.",
  title: "Título del mensaje o documento.",
  labels: "Etiquetas posibles (lista).",
  if: "Condición Jinja sobre las entradas.",
  key: "Columna clave para insertar o actualizar.",
  limit: "Máximo de filas.",
  k: "Cuántos resultados.",
};

const LONG_TEXT_KEYS = new Set(["system_prompt", "prompt", "template", "code"]);

export const JSON_ERROR = "JSON inválido";
export const NUMBER_ERROR = "Debe ser un número";

export function controlOf(key: string, value: JsonValue | undefined): FieldControl {
  if (typeof value === "boolean") return "bool";
  if (typeof value === "number") return "number";
  if (value !== null && typeof value === "object") return "json";
  if (LONG_TEXT_KEYS.has(key)) return "textarea";
  if (typeof value === "string" && (value.length > 60 || value.includes("\n"))) return "textarea";
  return "text";
}

function shownValue(control: FieldControl, value: JsonValue | undefined): string {
  if (value === undefined || value === null) return "";
  if (control === "json") return JSON.stringify(value, null, 2);
  return String(value);
}

const union = (listed: readonly string[], own: JsonObject) => [
  ...new Set([...listed, ...Object.keys(own)]),
];

export function stepFields(step: SpecStep, type: NodeType | undefined): StepField[] {
  const inputs = union(type?.required_inputs ?? [], step.in).map((key): StepField => {
    const value = step.in[key];
    const control = controlOf(key, value);
    return {
      group: "in",
      key,
      label: `Entrada: ${key}`,
      required: type?.required_inputs.includes(key) ?? false,
      control,
      value: shownValue(control, value),
      help: parseStepRef(value) ? REFERENCE_HELP : "",
    };
  });
  const config = union(type?.required_config ?? [], step.config).map((key): StepField => {
    const value = step.config[key];
    const control = controlOf(key, value);
    return {
      group: "config",
      key,
      label: key,
      required: type?.required_config.includes(key) ?? false,
      control,
      value: shownValue(control, value),
      help: Object.hasOwn(CONFIG_HELP, key) ? CONFIG_HELP[key] : "",
    };
  });
  return [...inputs, ...config];
}

export type FieldResult = { type: "ok"; spec: AgentSpec } | { type: "error"; error: string };

function valueOf(control: FieldControl, text: string): { value?: JsonValue } | { error: string } {
  switch (control) {
    case "bool":
      return { value: text === "true" };
    case "json":
      if (text.trim() === "") return {};
      try {
        return { value: JSON.parse(text) as JsonValue };
      } catch {
        return { error: JSON_ERROR };
      }
    case "number": {
      if (text.trim() === "") return {};
      const number = Number(text);
      return Number.isFinite(number) ? { value: number } : { error: NUMBER_ERROR };
    }
    case "text":
    case "textarea":
      return text === "" ? {} : { value: text };
  }
}

/** Sets (or, for an empty text, removes) one field of a step. */
export function applyStepField(
  spec: AgentSpec,
  stepId: string,
  field: Pick<StepField, "group" | "key" | "control">,
  text: string,
): FieldResult {
  const read = valueOf(field.control, text);
  if ("error" in read) return { type: "error", error: read.error };
  const graph = spec.graph.map((step) => {
    if (step.id !== stepId) return step;
    const group: JsonObject =
      read.value === undefined
        ? withoutKey(step[field.group], field.key)
        : { ...step[field.group], [field.key]: read.value };
    return { ...step, [field.group]: group };
  });
  return { type: "ok", spec: { ...spec, graph } };
}
