// The classic tab's rules as plain functions: which agents the flat wizard may edit, the list's
// counts, filters and times, the template checks, the description's hints, the proposal line and
// the tables' sort cycle, pager and cells.
import { sourcesOf, triggerType, type AgentSpec } from "../spec";
import { CHANNELS, SECRET_FIELDS } from "./choices";
import type { Proposal, TemplateParam } from "../records";
import type { ClassicAgent } from "./records";

const plural = (n: number, word: string) => (n === 1 ? word : `${word}s`);

const GRAPH_TRIGGERS: ReadonlySet<string> = new Set(["source_event", "chat", "http"]);

/** True when only the graph editor can edit the agent; the flat wizard would lose its shape. */
export function needsGraph(spec: AgentSpec | null): boolean {
  if (!spec) return false;
  if (GRAPH_TRIGGERS.has(triggerType(spec))) return true;
  if (sourcesOf(spec).length > 0) return true;
  const [first, second, ...rest] = spec.graph;
  if (!first || !second || rest.length > 0) return true;
  return !(first.node === "llm.chat" && second.node.startsWith("notify."));
}

export const graphBanner = (spec: AgentSpec): string =>
  `Creado desde plantilla, descripción o grafo (${spec.graph.length} nodos, disparo ${triggerType(spec)}). Se edita en la pestaña Grafo.`;

export const agentCountText = (n: number) =>
  `${n} ${plural(n, "agente")} ${plural(n, "configurado")}`;

export const runCountText = (n: number) =>
  n === 0 ? "Sin ejecuciones" : `${n} ${n === 1 ? "ejecución" : "ejecuciones"}`;

export function lastRunText(iso: string | null, now: number): string {
  const at = iso ? Date.parse(iso) : NaN;
  if (Number.isNaN(at)) return "Nunca";
  const minutes = Math.floor((now - at) / 60_000);
  if (minutes < 1) return "Hace un momento";
  if (minutes < 60) return `Hace ${minutes}m`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `Hace ${hours}h`;
  return `Hace ${Math.floor(hours / 24)}d`;
}

export type StateBadge = "Ejecutando" | "Error" | "Activo" | "Pausado";

export function stateBadge(agent: ClassicAgent, runningHere: boolean): StateBadge {
  if (runningHere || agent.status === "running") return "Ejecutando";
  if (agent.status === "error") return "Error";
  return agent.is_enabled ? "Activo" : "Pausado";
}

export type ListFilter = "all" | "active" | "paused" | "error";

export const FILTERS: { id: ListFilter; label: string }[] = [
  { id: "all", label: "Todos" },
  { id: "active", label: "Activos" },
  { id: "paused", label: "Pausados" },
  { id: "error", label: "Con error" },
];

const FILTER_TESTS: Record<ListFilter, (a: ClassicAgent) => boolean> = {
  all: () => true,
  active: (a) => a.is_enabled && a.status !== "error",
  paused: (a) => !a.is_enabled,
  error: (a) => a.status === "error",
};

export const filterCount = (agents: readonly ClassicAgent[], filter: ListFilter) =>
  agents.filter(FILTER_TESTS[filter]).length;

export function filterAgents(
  agents: readonly ClassicAgent[],
  filter: ListFilter,
  search: string,
): ClassicAgent[] {
  const needle = search.trim().toLocaleLowerCase("es");
  return agents.filter(
    (a) =>
      FILTER_TESTS[filter](a) &&
      (needle === "" ||
        a.name.toLocaleLowerCase("es").includes(needle) ||
        a.description.toLocaleLowerCase("es").includes(needle)),
  );
}

/** A created agent goes first; an updated one keeps its place. */
export function upsertAgent(agents: readonly ClassicAgent[], agent: ClassicAgent): ClassicAgent[] {
  return agents.some((a) => a.id === agent.id)
    ? agents.map((a) => (a.id === agent.id ? agent : a))
    : [agent, ...agents];
}

export const shortId = (id: string): string => `${id.split("-")[0]}...`;

// ---- Template parameters ----

const TWO_DOTS = '".."';

export const PARAM_HELP: Record<string, string> = {
  int: "Número entero.",
  cron: "Cinco campos: minuto hora día mes día-de-semana. Ej. 0 7 * * 1 = lunes a las 7:00.",
  folder: `Ruta relativa dentro de Mi Nube, sin ${TWO_DOTS}. Ej. Negocio/PDFs/entrada`,
  table: "Nombre de la tabla propia (letras, números, guiones).",
  collection: "Nombre de la colección para buscar después.",
  column: "Nombre de la columna en los datos.",
  window: "HH:MM-HH:MM; puede cruzar medianoche. Vacío = a cualquier hora.",
};

const NAME_RE = /^[A-Za-z0-9_ -]{1,64}$/;
const WINDOW_RE = /^([01]\d|2[0-3]):[0-5]\d-([01]\d|2[0-3]):[0-5]\d$/;

/** The choices a select parameter offers. */
export const paramChoices = (param: TemplateParam): string[] =>
  param.type === "channel" && param.choices.length === 0 ? CHANNELS : param.choices;

/** The fault of one parameter's value, or null when it may be sent. */
export function paramError(param: TemplateParam, raw: string): string | null {
  const value = raw.trim();
  if (value === "") return param.required ? "Este campo es obligatorio." : null;
  if (/[\r\n]/.test(value)) return "No admite saltos de línea.";
  switch (param.type) {
    case "int":
      return /^-?\d+$/.test(value) ? null : "Debe ser un número entero.";
    case "cron":
      return value.split(/\s+/).length === 5
        ? null
        : "Un cron tiene 5 campos (min hora día mes día-semana).";
    case "folder":
      return value.startsWith("/") ||
        value.split("/").includes("..") ||
        !/^[\p{L}\p{N}_./ -]+$/u.test(value)
        ? `Ruta relativa de Mi Nube sin ${TWO_DOTS}.`
        : null;
    case "table":
    case "collection":
    case "column":
      return NAME_RE.test(value) ? null : "Solo letras, números, guiones y espacios (máx. 64).";
    case "choice":
      return param.choices.length === 0 || param.choices.includes(value)
        ? null
        : `Debe ser uno de: ${param.choices.join(", ")}.`;
    case "channel":
      return paramChoices(param).includes(value) ? null : "Canal no válido.";
    case "window":
      return WINDOW_RE.test(value) ? null : "Formato HH:MM-HH:MM.";
    default:
      return null;
  }
}

/** The parameters sent: each non-empty trimmed value, and the required and window ones always. */
export function templateParams(
  params: readonly TemplateParam[],
  values: Record<string, string>,
): Record<string, string> {
  const sent: Record<string, string> = {};
  for (const param of params) {
    const value = (values[param.name] ?? "").trim();
    if (value !== "" || param.required || param.type === "window") sent[param.name] = value;
  }
  return sent;
}

// ---- Description ----

export const MIN_DESCRIPTION = 8;

export interface DescribeHints {
  table: string;
  folder: string;
  channel: string;
}

/** Only the hints given are sent; none at all is null. */
export function describeHints(hints: DescribeHints): Partial<DescribeHints> | null {
  const sent: Partial<DescribeHints> = {};
  for (const key of ["table", "folder", "channel"] as const) {
    const value = hints[key].trim();
    if (value !== "") sent[key] = value;
  }
  return Object.keys(sent).length > 0 ? sent : null;
}

export function proposalLine(proposal: Proposal): string {
  const { trigger, steps, outputs } = proposal;
  let line = `Propuesta: disparo ${trigger.type}`;
  if (trigger.cron) line += ` (${trigger.cron})`;
  if (trigger.folder) line += ` sobre ${trigger.folder}`;
  line += ` · ${steps} ${plural(steps, "paso")}`;
  line += ` · salidas: ${outputs.length > 0 ? outputs.join(", ") : "ninguna"}`;
  if (proposal.needsApproval) line += " · con aprobación";
  if (proposal.retried) line += " · el modelo corrigió su primera propuesta";
  return line;
}

// ---- Tables ----

export const ROWS_PAGE = 50;

export type SortState = { column: string; descending: boolean } | null;

/** A header click: ascending, then descending, then the box's own order. */
export function nextSort(sort: SortState, column: string): SortState {
  if (!sort || sort.column !== column) return { column, descending: false };
  return sort.descending ? null : { column, descending: true };
}

export const orderBy = (sort: SortState): string | null =>
  sort ? `${sort.descending ? "-" : ""}${sort.column}` : null;

export function pagerText(offset: number, shown: number, total: number): string {
  if (total === 0 || shown === 0) return `0 de ${total}`;
  return `${offset + 1}–${offset + shown} de ${total}`;
}

export function cellText(value: unknown): string {
  if (value === null || value === undefined) return "";
  if (typeof value === "object") return JSON.stringify(value);
  return String(value);
}

// ---- The detail's summary ----

/** The event fields beside the source and topic, secrets masked, "_" read as spaces. */
export function eventConfigRows(config: Record<string, unknown>): [string, string][] {
  return Object.entries(config)
    .filter(([, value]) => value !== "" && value !== null && value !== undefined)
    .map(([key, value]) => [
      key.replace(/_/g, " "),
      SECRET_FIELDS.has(key) ? "••••" : cellText(value),
    ]);
}

export const sourceLabel = (source: string): string => source.replace("_", " ");

// ---- The wizard's numbers ----

export const DEFAULT_MAX_OUTPUT = 8192;
export const MIN_TOKENS = 64;

export const tokensMax = (recommended: number | null | undefined): number =>
  recommended && recommended >= MIN_TOKENS ? recommended : DEFAULT_MAX_OUTPUT;

export const modelLabel = (name: string, size: number): string =>
  `${name} (${(size / 1e9).toFixed(1)} GB)`;

/** A new agent's model: the first "qwen3.5", else the first listed, else the system's. */
export function preferredModel(names: readonly string[]): string {
  return names.find((n) => n.startsWith("qwen3.5")) ?? names[0] ?? "default";
}

export type VramLevel = "ok" | "warn" | "low";

export const vramLevel = (freeMb: number): VramLevel =>
  freeMb < 500 ? "low" : freeMb < 1500 ? "warn" : "ok";

export function temperatureReading(t: number, answers: readonly string[]): string {
  const same = answers.length === 2 && answers[0] === answers[1];
  return `Mismo prompt, temperatura ${t} — ${same ? "respuestas identicas (determinista)" : "respuestas distintas (creativo)"}`;
}

export const toolCountText = (n: number) =>
  `${n} ${plural(n, "herramienta")} ${plural(n, "seleccionada")}`;
