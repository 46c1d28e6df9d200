// The classic tab's own box data read from `unknown`: its agent card (agents of both models),
// models and their memory figures, and Telegram bots. Templates, tables and proposals are read
// once for both designs, in the agents' records.
import { readAgentRecord, type AgentRecord } from "../api";
import { isObject, type JsonObject } from "../spec";
import { DEFAULT_COLOUR } from "./choices";

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const num = (value: unknown, fallback = 0): number =>
  typeof value === "number" && Number.isFinite(value) ? value : fallback;
const numOrNull = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) ? value : null;
const textOrNull = (value: unknown): string | null => (typeof value === "string" ? value : null);
const strings = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];
const asText = (value: unknown): string =>
  value === null || value === undefined ? "" : typeof value === "string" ? value : String(value);
const listOf = (value: unknown, key: string): unknown[] =>
  Array.isArray(value) ? value : isObject(value) && Array.isArray(value[key]) ? value[key] : [];

export interface ClassicAgent extends AgentRecord {
  description: string;
  icon: string;
  color: string;
  status: string;
  is_enabled: boolean;
  trigger_type: string;
  cron_expression: string | null;
  interval_minutes: number | null;
  event_source: string | null;
  event_topic: string | null;
  event_config: JsonObject;
  system_prompt: string;
  model: string;
  temperature: number;
  max_tokens: number;
  think: boolean;
  tools_enabled: string[];
  output_channel: string;
  output_config: JsonObject;
  run_count: number;
  error_count: number;
  last_run_at: string | null;
  last_error: string | null;
  created_at: string;
}

export function readClassicAgent(value: unknown): ClassicAgent {
  const base = readAgentRecord(value);
  return {
    ...base,
    description: text(base.description),
    icon: text(base.icon) || "bot",
    color: text(base.color) || DEFAULT_COLOUR,
    status: text(base.status),
    is_enabled: base.is_enabled !== false,
    trigger_type: text(base.trigger_type) || "manual",
    cron_expression: textOrNull(base.cron_expression),
    interval_minutes: numOrNull(base.interval_minutes),
    event_source: textOrNull(base.event_source),
    event_topic: textOrNull(base.event_topic),
    event_config: isObject(base.event_config) ? base.event_config : {},
    system_prompt: text(base.system_prompt),
    model: text(base.model) || "default",
    temperature: num(base.temperature, 0.7),
    max_tokens: num(base.max_tokens, 2048),
    think: base.think === true,
    tools_enabled: strings(base.tools_enabled),
    output_channel: text(base.output_channel) || "log",
    output_config: isObject(base.output_config) ? base.output_config : {},
    run_count: num(base.run_count),
    error_count: num(base.error_count),
    last_run_at: textOrNull(base.last_run_at),
    last_error: textOrNull(base.last_error),
    created_at: text(base.created_at),
  };
}

export const readAgentList = (value: unknown): ClassicAgent[] =>
  listOf(value, "agents").filter(isObject).map(readClassicAgent);

export interface ModelEntry {
  name: string;
  size: number;
}

export const readModels = (value: unknown): ModelEntry[] =>
  listOf(value, "models")
    .filter(isObject)
    .map((m) => ({ name: text(m.name), size: num(m.size) }))
    .filter((m) => m.name !== "");

export interface ModelInfo {
  recommended_max_output: number | null;
  model_max_ctx: number | null;
  effective_max_ctx: number | null;
  kv_cache_mb_per_1k_tokens: number | null;
  parameters_b: number | null;
  gpu: {
    name: string;
    vram_free_mb: number;
    vram_total_mb: number;
    usable_for_ctx_mb: number;
  } | null;
}

export function readModelInfo(value: unknown): ModelInfo {
  const record = isObject(value) ? value : {};
  const gpu = isObject(record.gpu) ? record.gpu : null;
  const max = numOrNull(record.recommended_max_output);
  return {
    recommended_max_output: max !== null && max >= 64 ? max : null,
    model_max_ctx: numOrNull(record.model_max_ctx),
    effective_max_ctx: numOrNull(record.effective_max_ctx),
    kv_cache_mb_per_1k_tokens: numOrNull(record.kv_cache_mb_per_1k_tokens),
    parameters_b: numOrNull(record.parameters_b),
    gpu: gpu && {
      name: text(gpu.name),
      vram_free_mb: num(gpu.vram_free_mb),
      vram_total_mb: num(gpu.vram_total_mb),
      usable_for_ctx_mb: num(gpu.usable_for_ctx_mb),
    },
  };
}

export interface TelegramBot {
  id: string;
  name: string;
  username: string;
  is_default: boolean;
}

export const readBots = (value: unknown): TelegramBot[] =>
  listOf(value, "bots")
    .filter(isObject)
    .map((b) => ({
      id: asText(b.id),
      name: text(b.name),
      username: text(b.username),
      is_default: b.is_default === true,
    }))
    .filter((b) => b.id !== "");
