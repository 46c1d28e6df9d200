// The spec the wizard's "A mano" builds from a short form: one step that thinks with the owner's
// instructions, read from an arriving file when the agent starts with one, then its deliveries.
import type { AgentSpec, JsonObject, JsonValue } from "../spec";
import { cutTo } from "./recipe";

export type StartMode = "manual" | "cron" | "interval" | "file";
export type Channel = "log" | "voice" | "notification" | "telegram" | "hilo";

export const CRON_PRESETS: readonly (readonly [string, string])[] = [
  ["0 18 * * 5", "Cada viernes 18:00"],
  ["0 7 * * *", "Diario 7:00"],
  ["0 9 1 * *", "El día 1 de cada mes"],
  ["0 9 * * 1-5", "Lunes a viernes 9:00"],
];

export const CHANNELS: readonly (readonly [Channel, string])[] = [
  ["log", "Registro"],
  ["voice", "Voz"],
  ["notification", "Notificación"],
  ["telegram", "Telegram"],
  ["hilo", "Tu día"],
];

export const INSTRUCTIONS_NEEDED = "Dime qué hace: son las instrucciones del paso que piensa";

export interface ManualForm {
  instrucciones: string;
  modo: StartMode;
  cron: string;
  carpeta: string;
  tools: string[];
  canales: Channel[];
}

export const MANUAL_DEFAULTS: ManualForm = {
  instrucciones: "",
  modo: "manual",
  cron: CRON_PRESETS[0][0],
  carpeta: "",
  tools: [],
  canales: ["notification"],
};

/** The name taken from the instructions: up to the first "." or line break, at most 60. */
function nameOf(instructions: string): string {
  const head = instructions.split(/[.\n]/)[0].trim();
  return cutTo(head, 60) || "Agente";
}

/** The spec, or the reason it cannot be built. */
export function buildManualSpec(form: ManualForm): { spec: AgentSpec } | { error: string } {
  const instructions = form.instrucciones.trim();
  if (instructions === "") return { error: INSTRUCTIONS_NEEDED };
  const file = form.modo === "file";
  const trigger: AgentSpec["trigger"] =
    form.modo === "cron"
      ? { type: "cron", cron: form.cron }
      : form.modo === "interval"
        ? { type: "interval", interval_minutes: 30 }
        : file
          ? { type: "source_event", source: "entrada" }
          : { type: "manual" };
  const inputs: JsonValue[] = [{ name: "input_text", type: "text", required: false }];
  if (file) inputs.push({ name: "archivo", type: "file", required: true });
  const graph: AgentSpec["graph"] = [];
  if (file)
    graph.push({ id: "leer", node: "extract_text", in: { file: "$inputs.archivo" }, config: {} });
  graph.push({
    id: "cerebro",
    node: "llm.chat",
    in: file ? { task: instructions, contexto: "$leer.text" } : { task: "$inputs.input_text" },
    config: { system_prompt: instructions, tools: [...form.tools], max_tokens: 900 },
  });
  const channels: Channel[] = form.canales.length > 0 ? form.canales : ["log"];
  for (const channel of channels)
    graph.push(
      channel === "hilo"
        ? { id: "entrega_hilo", node: "hilo.post", in: { text: "$cerebro.text" }, config: {} }
        : {
            id: `entrega_${channel}`,
            node: `notify.${channel}`,
            in: { text: "$cerebro.text" },
            config: {},
          },
    );
  const metadata: JsonObject = {
    name: nameOf(instructions),
    description: cutTo(instructions, 500),
    annotations: { source: "manual" },
  };
  return {
    spec: {
      apiVersion: "velmora/v1",
      kind: "Agent",
      metadata,
      trigger,
      inputs,
      sources: file
        ? [
            {
              id: "entrada",
              type: "cloud_folder",
              config: { path: form.carpeta.trim() || "Documentos" },
            },
          ]
        : [],
      graph,
      policy: { priority: "notify", approval: "none" },
    },
  };
}
