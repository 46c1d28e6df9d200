// The flat wizard's form: a new agent's defaults, the form of a stored agent, and the body a save
// sends. The body always carries every flat field, so the box rebuilds the agent from it alone.
import type { JsonObject } from "../spec";
import { DEFAULT_COLOUR, type FlatTrigger } from "./choices";
import type { ClassicAgent } from "./records";

export interface WizardForm {
  name: string;
  description: string;
  icon: string;
  color: string;
  system_prompt: string;
  model: string;
  temperature: number;
  max_tokens: number;
  think: boolean;
  trigger_type: FlatTrigger;
  cron_expression: string;
  interval_minutes: number;
  event_source: string;
  event_config: Record<string, string>;
  tools_enabled: string[];
  output_channel: string;
  output_config: Record<string, string>;
}

export const NAME_MAX = 100;

export function newWizardForm(): WizardForm {
  return {
    name: "",
    description: "",
    icon: "bot",
    color: DEFAULT_COLOUR,
    system_prompt: "",
    model: "default",
    temperature: 0.7,
    max_tokens: 2048,
    think: false,
    trigger_type: "manual",
    cron_expression: "",
    interval_minutes: 30,
    event_source: "mqtt",
    event_config: {},
    tools_enabled: [],
    output_channel: "log",
    output_config: {},
  };
}

const FLAT: ReadonlySet<string> = new Set(["manual", "scheduled", "continuous", "event"]);

const textMap = (object: JsonObject): Record<string, string> =>
  Object.fromEntries(
    Object.entries(object).map(([key, value]) => [
      key,
      typeof value === "string" ? value : JSON.stringify(value),
    ]),
  );

export function formFromAgent(agent: ClassicAgent): WizardForm {
  const fresh = newWizardForm();
  return {
    name: agent.name,
    description: agent.description,
    icon: agent.icon,
    color: agent.color,
    system_prompt: agent.system_prompt,
    model: agent.model,
    temperature: agent.temperature,
    max_tokens: agent.max_tokens,
    think: agent.think,
    trigger_type: FLAT.has(agent.trigger_type) ? (agent.trigger_type as FlatTrigger) : "manual",
    cron_expression: agent.cron_expression ?? "",
    interval_minutes: agent.interval_minutes ?? fresh.interval_minutes,
    event_source: agent.event_source ?? fresh.event_source,
    event_config: {
      ...(agent.event_topic ? { topic: agent.event_topic } : {}),
      ...textMap(agent.event_config),
    },
    tools_enabled: agent.tools_enabled,
    output_channel: agent.output_channel,
    output_config: textMap(agent.output_config),
  };
}

/** What "Crear Agente" and "Guardar Cambios" send. */
export function wizardBody(form: WizardForm): JsonObject {
  const event = form.trigger_type === "event";
  const cron = form.cron_expression.trim();
  // The MQTT source's topic is also the agent's own topic field.
  const topic = (form.event_config.topic ?? "").trim();
  return {
    name: form.name.trim(),
    description: form.description.trim(),
    icon: form.icon,
    color: form.color,
    system_prompt: form.system_prompt.trim(),
    model: form.model,
    temperature: form.temperature,
    max_tokens: form.max_tokens,
    think: form.think,
    trigger_type: form.trigger_type,
    cron_expression: form.trigger_type === "scheduled" && cron !== "" ? cron : null,
    interval_minutes: form.trigger_type === "continuous" ? form.interval_minutes : null,
    event_topic: event && topic !== "" ? topic : null,
    event_source: event ? form.event_source : null,
    event_config: event ? form.event_config : {},
    tools_enabled: form.tools_enabled,
    output_channel: form.output_channel,
    output_config: form.output_config,
    is_enabled: true,
  };
}
