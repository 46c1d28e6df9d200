// What a run's step trace reads as: map elements gathered under their map, the run's totals, and
// the one-line outcome of each step in the v3 recipe.
import { isObject } from "../spec";
import type { AgentRun, NodeRun } from "./records";

export interface MapGroup {
  type: "map";
  mapId: string;
  /** The map step's own run, once it was seen. */
  own: NodeRun | null;
  elements: { index: number; runs: NodeRun[] }[];
}

export type TraceEntry = { type: "node"; run: NodeRun } | MapGroup;

const MAP_ELEMENT = /^([a-z][a-z0-9_]*)\[(\d+)\]\.(.+)$/;

/** The trace in order, each map's element runs gathered where the map first appeared. */
export function groupNodeRuns(runs: readonly NodeRun[]): TraceEntry[] {
  const entries: TraceEntry[] = [];
  const groups = new Map<string, MapGroup>();
  const groupOf = (mapId: string): MapGroup => {
    let group = groups.get(mapId);
    if (!group) {
      group = { type: "map", mapId, own: null, elements: [] };
      groups.set(mapId, group);
      entries.push(group);
    }
    return group;
  };
  for (const run of runs) {
    const element = MAP_ELEMENT.exec(run.node_id);
    if (element) {
      const group = groupOf(element[1]);
      const index = Number(element[2]);
      let slot = group.elements.find((e) => e.index === index);
      if (!slot) {
        slot = { index, runs: [] };
        group.elements.push(slot);
      }
      slot.runs.push(run);
    } else if (run.node_type === "map") {
      groupOf(run.node_id).own = run;
    } else {
      entries.push({ type: "node", run });
    }
  }
  for (const group of groups.values()) group.elements.sort((a, b) => a.index - b.index);
  return entries;
}

export interface RunTotals {
  nodes: number;
  durationMs: number;
  tokens: number;
  errors: number;
}

export function runTotals(runs: readonly NodeRun[]): RunTotals {
  return {
    nodes: runs.length,
    durationMs: runs.reduce((sum, r) => sum + r.duration_ms, 0),
    tokens: runs.reduce((sum, r) => sum + r.tokens, 0),
    errors: runs.filter((r) => r.status === "error").length,
  };
}

export const NO_TRACE_TEXT =
  "Esta ejecución no dejó trazas por nodo (motor legacy o agente sin grafo).";

/** "0 ms" for none, milliseconds below a second, else seconds with one decimal. */
export function traceDuration(ms: number | null | undefined): string {
  if (!ms) return "0 ms";
  return ms < 1000 ? `${Math.round(ms)} ms` : `${(ms / 1000).toFixed(1)} s`;
}

/** The list's form: no space before the unit, "—" for none. */
export function listDuration(ms: number | null | undefined): string {
  if (ms === null || ms === undefined) return "—";
  return ms < 1000 ? `${Math.round(ms)}ms` : `${(ms / 1000).toFixed(1)}s`;
}

/** The pieces of the totals line. */
export function runTotalsParts(totals: RunTotals, waiting: boolean): string[] {
  const parts = [
    `${totals.nodes} ${totals.nodes === 1 ? "nodo" : "nodos"}`,
    traceDuration(totals.durationMs),
  ];
  if (totals.tokens > 0) parts.push(`${totals.tokens} tokens (estimados)`);
  if (totals.errors > 0) parts.push(`${totals.errors} con error`);
  if (waiting) parts.push("espera aprobación");
  return parts;
}

export type TraceStatus = "success" | "error" | "skipped" | "waiting" | "running";

const TRACE_BADGES: Record<TraceStatus, string> = {
  success: "OK",
  error: "Error",
  skipped: "Omitido",
  waiting: "Esperando",
  running: "Corriendo",
};

/** A step's status as the trace knows it; anything else is still running. */
export function traceStatus(status: string): TraceStatus {
  return status in TRACE_BADGES ? (status as TraceStatus) : "running";
}

export const traceBadge = (status: string): string => TRACE_BADGES[traceStatus(status)];

export type ListStatus = "success" | "error" | "running" | "cancelled";

const LIST_LABELS: Record<ListStatus, string> = {
  success: "Exitoso",
  error: "Error",
  running: "Ejecutando",
  cancelled: "Cancelado",
};

/** A run's status in the list; anything else shows as cancelled. */
export function listStatus(status: string): ListStatus {
  return status in LIST_LABELS ? (status as ListStatus) : "cancelled";
}

export const listStatusLabel = (status: string): string => LIST_LABELS[listStatus(status)];

/** The child run an "agent.call" step started, when its output names one. */
export function childRunOf(
  run: NodeRun,
): { agentId: string; runId: string; status: string; tainted: boolean } | null {
  if (run.node_type !== "agent.call" || !isObject(run.output)) return null;
  const { agent_id, run_id, status, tainted } = run.output;
  if (typeof run_id !== "string" || run_id === "") return null;
  return {
    agentId: typeof agent_id === "string" ? agent_id : "",
    runId: run_id,
    status: typeof status === "string" ? status : "",
    tainted: tainted === true,
  };
}

export const isWaiting = (run: Pick<AgentRun, "status">): boolean =>
  run.status === "waiting_approval";

export type SkipCause = "falló" | "condición";

/**
 * Why each skipped step did not run: after the first failed step, "falló"; when none failed,
 * after the first step whose `result` came out false, "condición".
 */
export function skipCauses(runs: readonly NodeRun[]): (SkipCause | null)[] {
  const failed = runs.findIndex((r) => r.status === "error");
  const falseAt =
    failed >= 0 ? -1 : runs.findIndex((r) => isObject(r.output) && r.output.result === false);
  const from = failed >= 0 ? failed : falseAt;
  const cause: SkipCause = failed >= 0 ? "falló" : "condición";
  return runs.map((r, i) => (from >= 0 && i > from && r.status === "skipped" ? cause : null));
}

const NAMED_ERROR = /^[A-Z][A-Za-z0-9_]*(?:Error|Exception): /;
const DOTTED_PREFIX = /^[a-z][a-z0-9_]*(?:\.[a-z0-9_]+)+: /;

/** The error without its exception name and its dotted origin. */
export function plainError(error: string): string {
  return error.replace(NAMED_ERROR, "").replace(DOTTED_PREFIX, "");
}

const rows = (n: number) => (n === 1 ? "fila" : "filas");

function outputOutcome(output: unknown): string {
  if (output === null || output === undefined) return "Listo";
  if (!isObject(output))
    return (typeof output === "string" ? output : JSON.stringify(output)).slice(0, 300);
  if (output.dry_run) {
    const said = typeof output.text === "string" && output.text !== "";
    return `En seco: no se envió nada${said ? ` ${String(output.text).slice(0, 280)}` : ""}`;
  }
  if (typeof output.result === "boolean") return output.result ? "Sí se cumplió" : "No se cumplió";
  if (typeof output.rel_path === "string" && output.rel_path !== "")
    return `Guardé ${output.rel_path}`;
  if (typeof output.appended === "number") {
    const n = output.appended;
    return `${n} ${rows(n)}${n === 1 ? " nueva" : " nuevas"} en ${String(output.table ?? "")}`;
  }
  if (typeof output.count === "number" && Array.isArray(output.rows))
    return `${output.count} ${rows(output.count)}`;
  if (typeof output.text === "string" && output.text !== "") return output.text.slice(0, 400);
  if (typeof output.label === "string" && output.label !== "")
    return `Lo clasifiqué como «${output.label}»`;
  if (output.delivered === true) return "Entregado";
  if (typeof output.value === "string") return output.value.slice(0, 300);
  const json = JSON.stringify(output);
  return json.length > 300 ? `${json.slice(0, 299)}…` : json;
}

/** The one line the v3 recipe shows under a step that ran (or did not). */
export function nodeRunOutcome(run: NodeRun, cause: SkipCause | null = null): string {
  switch (traceStatus(run.status)) {
    case "skipped":
      if (cause === "falló") return "No corrió: falló un paso anterior";
      if (cause === "condición") return "No corrió: la condición no se cumplió";
      return "No corrió";
    case "waiting":
      return "Esperando tu aprobación";
    case "error":
      return `Falló: ${plainError(run.error) || "sin detalle"}`;
    case "success":
    case "running":
      return outputOutcome(run.output);
  }
}

/** Each step's outcome line, later skipped steps told why they did not run. */
export function nodeRunOutcomes(runs: readonly NodeRun[]): string[] {
  const causes = skipCauses(runs);
  return runs.map((run, i) => nodeRunOutcome(run, causes[i]));
}
