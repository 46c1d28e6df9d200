// An agent's spec read as a recipe in plain words: when it runs, what each step does, and what it
// touches (reads, writes inside the home, tells only the owner, or sends outside the home).
import { WEEKDAYS } from "../../shell/kit";
import type { NodeType, ToolInfo } from "../kinds";
import { parseStepRef } from "../refs";
import { isObject, type AgentSpec, type JsonObject, type SpecStep } from "../spec";

export type RecipeClass = "when" | "step" | "if" | "out";
export type RecipeEffect = "read" | "write" | "self" | "out";

export interface RecipeEntry {
  /** The step id; empty for the trigger. */
  id: string;
  /** The step type; empty for the trigger. */
  node: string;
  clase: RecipeClass;
  /** The name of the entry's icon. */
  ic: string;
  t: string;
  d: string;
  fx: RecipeEffect;
}

/** What the page knows of the box's steps and tools; either may be empty. */
export interface AgentCatalog {
  tipos: Map<string, NodeType>;
  tools: Record<string, ToolInfo>;
}

export const EMPTY_CATALOG: AgentCatalog = { tipos: new Map(), tools: {} };

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const isReference = (value: unknown) =>
  typeof value === "string" && (parseStepRef(value) !== null || value.trim().startsWith("$"));

/**
 * A text of at most `n` characters: white space collapsed and trimmed, a longer one cut with "…".
 * A reference to another step's output says nothing to a reader, so it counts as empty.
 */
export function cutTo(value: unknown, n: number): string {
  if (typeof value !== "string" || isReference(value)) return "";
  const flat = value.replace(/\s+/g, " ").trim();
  return flat.length > n ? `${flat.slice(0, n - 1).trimEnd()}…` : flat;
}

// ---- the trigger --------------------------------------------------------------------------------

/** "a", "a y b", "a, b y c". */
export function joinAnd(items: readonly string[]): string {
  if (items.length <= 1) return items.join("");
  return `${items.slice(0, -1).join(", ")} y ${items[items.length - 1]}`;
}

const isNumber = (field: string) => /^\d+$/.test(field);

/** A five-field cron in Spanish; anything this does not know reads as the schedule's own text. */
export function cronInWords(cron: string): string {
  const other = `Según el horario ${cron}`;
  const fields = cron.trim().split(/\s+/);
  if (fields.length !== 5 || cron.trim() === "") return other;
  const [minute, hour, day, month, weekday] = fields;
  const restAny = (...rest: string[]) => rest.every((f) => f === "*");
  if (minute === "0" && restAny(hour, day, month, weekday)) return "Cada hora";
  const every = /^\*\/(\d+)$/;
  if (every.test(minute) && restAny(hour, day, month, weekday))
    return `Cada ${every.exec(minute)?.[1]} minutos`;
  if (minute === "0" && every.test(hour) && restAny(day, month, weekday))
    return `Cada ${every.exec(hour)?.[1]} horas`;
  if (!isNumber(minute) || !isNumber(hour) || month !== "*") return other;
  const time = `a las ${Number(hour)}:${String(Number(minute)).padStart(2, "0")}`;
  if (day === "*") {
    if (weekday === "*") return `Cada día ${time}`;
    if (weekday === "1-5") return `Lunes a viernes ${time}`;
    if (weekday === "0,6" || weekday === "6,0") return `Sábados y domingos ${time}`;
    const days = weekday.split(",");
    if (days.every((d) => isNumber(d) && Number(d) <= 7)) {
      const names = days.map((d) => WEEKDAYS[Number(d) % 7]);
      return `Cada ${joinAnd(names)} ${time}`;
    }
    return other;
  }
  if (weekday === "*" && isNumber(day)) return `El día ${Number(day)} de cada mes ${time}`;
  return other;
}

export interface TriggerText {
  t: string;
  d: string;
  ic: string;
}

const SOURCE_TRIGGERS: Record<string, [string, (config: JsonObject) => string]> = {
  cloud_folder: [
    "Cuando llega un archivo a Mi Nube",
    (config) => {
      const patterns = Array.isArray(config.patterns)
        ? config.patterns.map(text)
        : [text(config.patterns)];
      return [text(config.path), ...patterns].filter(Boolean).join(" · ");
    },
  ],
  webhook: ["Cuando otro programa lo dispara", () => "Con el webhook firmado"],
  csv_file: ["Cuando cambia un CSV", (config) => text(config.path)],
  http_api: ["Cuando cambia una API externa", (config) => text(config.base_url)],
  sql: ["Cuando cambia una base de datos", () => ""],
  rag_collection: ["Cuando cambian tus documentos", (config) => text(config.collection)],
};

/** When the agent runs: a title, a detail and an icon. */
export function describeTrigger(spec: AgentSpec): TriggerText {
  const trigger = spec.trigger ?? { type: "manual" };
  switch (trigger.type) {
    case "cron":
      return { t: cronInWords(text(trigger.cron)), d: "", ic: "clock" };
    case "interval": {
      const raw = trigger.interval_minutes;
      const m = typeof raw === "number" && raw > 0 ? raw : 60;
      const t =
        m % 60 === 0 && m >= 60
          ? m === 60
            ? "Cada hora"
            : `Cada ${m / 60} horas`
          : `Cada ${m} minutos`;
      return { t, d: "", ic: "repeat" };
    }
    case "mqtt":
      return { t: "Cuando llega un aviso de un aparato", d: text(trigger.topic), ic: "radio" };
    case "chat":
      return { t: "Cuando se lo pides en el chat", d: "", ic: "chat" };
    case "http":
      return { t: "Cuando otro programa lo llama", d: "", ic: "plug" };
    case "source_event": {
      const source = (spec.sources ?? []).find((s) => s.id === text(trigger.source));
      const type = source?.type ?? text(trigger.source);
      const known = Object.hasOwn(SOURCE_TRIGGERS, type) ? SOURCE_TRIGGERS[type] : null;
      if (!known) return { t: "Cuando pasa algo afuera", d: type, ic: "inbox" };
      return { t: known[0], d: known[1](source?.config ?? {}), ic: "inbox" };
    }
    default:
      return { t: "Cuando tú lo ejecutes", d: "O cuando me lo pidas", ic: "hand" };
  }
}

// ---- the steps ----------------------------------------------------------------------------------

export interface StepText {
  t: string;
  d: string;
  clase: "step" | "if" | "out";
}

/** A step's own setting: its `config`, else its `in` when the value is written there. */
const setting = (step: SpecStep, key: string): unknown => step.config[key] ?? step.in[key];
const list = (value: unknown): string[] =>
  Array.isArray(value) ? value.map(text).filter(Boolean) : [];

const SIMPLE_STEPS: Record<string, (step: SpecStep) => [string, string]> = {
  "llm.structured": (s) => ["Saco los datos", cutTo(setting(s, "prompt"), 110)],
  "llm.classify": (s) => ["Lo clasifico", list(setting(s, "labels")).join(" · ")],
  extract_text: () => ["Leo el archivo", "PDF, Word o imagen"],
  transform: () => ["Calculo las cifras", "Lo calcula el código, no el modelo"],
  "code.python": () => ["Calculo con código", "En un espacio aparte, sin internet"],
  map: (s) => [
    "Uno por uno",
    `${Array.isArray(s.graph) ? s.graph.length : 0} pasos por cada elemento`,
  ],
  "agent.call": (s) => [
    "Le paso la tarea a otro agente",
    text(setting(s, "agent")) || list(setting(s, "agents")).join(", "),
  ],
  approval: () => ["Te pido aprobación", "No sigo hasta que digas que sí"],
  "rag.ingest": (s) => ["Lo guardo en tus documentos", text(setting(s, "collection"))],
  "rag.search": (s) => ["Busco en tus documentos", text(setting(s, "collection"))],
  "sql.query": (s) => ["Consulto la base de datos", text(setting(s, "source"))],
  "http.get": (s) => ["Consulto una API", text(setting(s, "source"))],
  "csv.read": () => ["Leo el CSV", "Fila por fila"],
  "table.query": (s) => {
    const limit = setting(s, "limit");
    return [
      `Reviso tu tabla ${text(setting(s, "table")).trim()}`.trimEnd(),
      limit !== undefined && limit !== null && limit !== "" ? `Hasta ${String(limit)} filas` : "",
    ];
  },
  "table.append": (s) => [
    `Lo anoto en ${text(setting(s, "table")) || "una tabla"}`,
    "Una fila nueva",
  ],
  "table.upsert": (s) => [
    `Lo anoto en ${text(setting(s, "table")) || "una tabla"}`,
    `Si ya está (por ${text(setting(s, "key")) || "su clave"}), lo actualizo`,
  ],
  "document.write": (s) => {
    const path = text(setting(s, "path")).replace(/\{\{\s*date\s*\}\}/g, "fecha");
    const format = text(setting(s, "format")).toUpperCase();
    return ["Lo guardo en Mi Nube", [path, format].filter(Boolean).join(" · ")];
  },
};

const DELIVERY_STEPS: Record<string, (step: SpecStep) => [string, string]> = {
  "hilo.post": () => ["Te lo dejo en Tu día", ""],
  "notify.log": () => ["Lo dejo en el registro", "No te aviso"],
  "notify.notification": () => ["Te aviso", "En la Isla y en tu celular"],
  "notify.voice": () => ["Te lo digo por voz", ""],
  "notify.telegram": () => ["Te lo mando a Telegram", "Solo a tu cuenta"],
  "notify.file": (s) => ["Lo escribo en un archivo", text(setting(s, "path"))],
  "notify.mqtt": (s) => ["Le aviso a un aparato", text(setting(s, "topic"))],
};

const toolLabel = (name: string, tools: Record<string, ToolInfo>) =>
  (Object.hasOwn(tools, name) ? tools[name].label : "") || name.replace(/_/g, " ");

/** What one step does, in words. */
export function describeStep(
  step: SpecStep,
  tools: Record<string, ToolInfo>,
  agente: string,
): StepText {
  const node = step.node;
  if (node === "llm.chat") {
    const usesTools = list(step.config.tools);
    return {
      t: cutTo(step.in.task, 80) || `${agente} lo redacta`,
      d:
        usesTools.length > 0
          ? `Con ${usesTools.map((name) => toolLabel(name, tools)).join(", ")}`
          : cutTo(step.config.system_prompt, 110),
      clase: "step",
    };
  }
  if (node === "condition") {
    return {
      t: `Si ${cutTo(setting(step, "if"), 70)}`.trimEnd(),
      d: "Si no, termino aquí",
      clase: "if",
    };
  }
  if (Object.hasOwn(DELIVERY_STEPS, node)) {
    const [t, d] = DELIVERY_STEPS[node](step);
    return { t, d, clase: "out" };
  }
  if (Object.hasOwn(SIMPLE_STEPS, node)) {
    const [t, d] = SIMPLE_STEPS[node](step);
    return { t, d, clase: "step" };
  }
  if (node.startsWith("tool.mcp.")) {
    const rest = node.slice("tool.mcp.".length);
    const dot = rest.indexOf(".");
    const connector = dot >= 0 ? rest.slice(0, dot) : rest;
    const tool = dot >= 0 ? rest.slice(dot + 1) : "";
    return { t: `Uso ${tool} de ${connector}`, d: "Conector MCP", clase: "step" };
  }
  if (node.startsWith("tool.")) {
    const name = node.slice("tool.".length);
    const info = Object.hasOwn(tools, name) ? tools[name] : null;
    return { t: toolLabel(name, tools), d: cutTo(info?.description, 110), clase: "step" };
  }
  return { t: node, d: "", clase: "step" };
}

// ---- effects ------------------------------------------------------------------------------------

/** The steps that only ever tell the owner. */
export const SELF_TYPES = new Set([
  "notify.notification",
  "notify.voice",
  "notify.telegram",
  "notify.log",
  "hilo.post",
]);

const RANK: Record<RecipeEffect, number> = { read: 0, self: 1, write: 2, out: 3 };
const higher = (a: RecipeEffect, b: RecipeEffect) => (RANK[b] > RANK[a] ? b : a);

function flagsOf(type: NodeType | undefined): RecipeEffect {
  if (type?.effect) return "out";
  if (type?.writes) return "write";
  return "read";
}

function readSteps(value: unknown): SpecStep[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isObject).map((raw) => ({
    ...raw,
    id: text(raw.id),
    node: text(raw.node),
    in: isObject(raw.in) ? raw.in : {},
    config: isObject(raw.config) ? raw.config : {},
  }));
}

/** What a step touches, by its type's catalogue flags, its tools and its map sub-steps. */
export function stepEffect(step: SpecStep, tipos: ReadonlyMap<string, NodeType>): RecipeEffect {
  if (SELF_TYPES.has(step.node)) return "self";
  let effect = flagsOf(tipos.get(step.node));
  if (step.node.startsWith("llm."))
    for (const tool of list(step.config.tools))
      effect = higher(effect, flagsOf(tipos.get(`tool.${tool}`)));
  if (step.node === "map")
    for (const sub of readSteps(step.graph)) effect = higher(effect, stepEffect(sub, tipos));
  return effect;
}

// ---- the recipe ---------------------------------------------------------------------------------

const STEP_ICONS: [string, string][] = [
  ["llm.", "sparkles"],
  ["notify.", "bell"],
  ["hilo.", "bell"],
  ["table.", "table"],
  ["document.", "file"],
  ["extract_text", "file"],
  ["condition", "split"],
  ["approval", "shield"],
  ["map", "repeat"],
  ["tool.", "wrench"],
];

const iconOf = (node: string) =>
  STEP_ICONS.find(([prefix]) => node.startsWith(prefix))?.[1] ?? "dot";

/** The recipe texts a spec carries by step id; an unreadable text counts as none. */
export function recipeOverrides(spec: AgentSpec): Map<string, { t?: string; d?: string }> {
  const annotations = spec.metadata.annotations;
  const raw = isObject(annotations) ? annotations.receta : undefined;
  const found = new Map<string, { t?: string; d?: string }>();
  if (typeof raw !== "string") return found;
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return found;
  }
  if (!isObject(parsed)) return found;
  for (const [id, entry] of Object.entries(parsed)) {
    if (typeof entry === "string") found.set(id, { t: entry });
    else if (isObject(entry))
      found.set(id, {
        t: typeof entry.t === "string" ? entry.t : undefined,
        d: typeof entry.d === "string" ? entry.d : undefined,
      });
  }
  return found;
}

/** The trigger, then one entry per top-level step. */
export function buildRecipe(
  spec: AgentSpec,
  tipos: ReadonlyMap<string, NodeType>,
  tools: Record<string, ToolInfo>,
  agente: string,
): RecipeEntry[] {
  const trigger = describeTrigger(spec);
  const overrides = recipeOverrides(spec);
  const first: RecipeEntry = { id: "", node: "", clase: "when", fx: "read", ...trigger };
  return [
    first,
    ...spec.graph.map((step): RecipeEntry => {
      const said = describeStep(step, tools, agente);
      const fx = stepEffect(step, tipos);
      const own = overrides.get(step.id);
      const clase: RecipeClass =
        step.node === "condition"
          ? "if"
          : said.clase === "out" || fx === "out" || step.node.startsWith("notify.")
            ? "out"
            : "step";
      return {
        id: step.id,
        node: step.node,
        clase,
        ic: iconOf(step.node),
        t: own?.t ? own.t : said.t,
        d: own?.d !== undefined ? own.d : said.d,
        fx,
      };
    }),
  ];
}

export interface RecipeTouches {
  lee: string[];
  escribe: string[];
  sale: string[];
  /** Whether it tells the owner anything. */
  avisa: boolean;
}

const READING_TYPES = new Set([
  "table.query",
  "csv.read",
  "sql.query",
  "http.get",
  "rag.search",
  "extract_text",
]);

export function recipeTouches(recipe: readonly RecipeEntry[]): RecipeTouches {
  const touches: RecipeTouches = { lee: [], escribe: [], sale: [], avisa: false };
  for (const entry of recipe.slice(1)) {
    if (entry.fx === "out") touches.sale.push(entry.t);
    else if (entry.fx === "write") touches.escribe.push(entry.t);
    else if (entry.fx === "self") touches.avisa = true;
    else if (
      READING_TYPES.has(entry.node) ||
      (entry.node.startsWith("tool.") && !entry.node.startsWith("tool.mcp."))
    )
      touches.lee.push(entry.t);
  }
  return touches;
}

const lowerFirst = (value: string) => value.charAt(0).toLowerCase() + value.slice(1);

/** The recipe in one sentence: "Cada día a las 9:00: leo el archivo, … y te aviso." */
export function recipeSentence(recipe: readonly RecipeEntry[]): string {
  if (recipe.length === 0) return "";
  const steps = [
    ...new Set(
      recipe.slice(1).map((e) => (e.node === "llm.chat" ? "redacto el mensaje" : lowerFirst(e.t))),
    ),
  ];
  return steps.length === 0 ? `${recipe[0].t}.` : `${recipe[0].t}: ${joinAnd(steps)}.`;
}
