// The v3 agents page's own rules over its records: when something ran, how long it took, counts
// with their nouns, an agent's state, its strip of recent runs and the pages of a table.
import { SHORT_MONTHS, WEEKDAYS } from "../../shell/kit";
import type { AgentRun } from "../runs/records";

const clock = (at: Date) => `${at.getHours()}:${String(at.getMinutes()).padStart(2, "0")}`;
const dayStart = (at: Date) => new Date(at.getFullYear(), at.getMonth(), at.getDate()).getTime();

/** When something happened, as a person says it; a missing date has not happened yet. */
export function whenText(iso: string | null | undefined, now: number): string {
  const at = iso ? new Date(iso) : null;
  if (!at || Number.isNaN(at.getTime())) return "Aún no corre";
  const days = Math.round((dayStart(new Date(now)) - dayStart(at)) / 86_400_000);
  if (days === 0) return `hoy a las ${clock(at)}`;
  if (days === 1) return `ayer a las ${clock(at)}`;
  if (days >= 2 && days <= 6) return `el ${WEEKDAYS[at.getDay()]}`;
  return `${at.getDate()} ${SHORT_MONTHS[at.getMonth()]}`;
}

/** A weekday and time, for "Lo corrí ahora, …". */
export const weekdayAndTime = (at: Date): string => `${WEEKDAYS[at.getDay()]} ${clock(at)}`;

export function durationText(ms: number | null | undefined): string {
  if (ms === null || ms === undefined || !Number.isFinite(ms)) return "—";
  if (ms < 1000) return `${Math.round(ms)} ms`;
  return `${(ms / 1000).toFixed(1)} s`;
}

const VOWEL_END = /[aeiouáéó]$/;

/** A noun's plural: "s" after a vowel, else "es". */
export const pluralOf = (noun: string): string => (VOWEL_END.test(noun) ? `${noun}s` : `${noun}es`);

/** A count and its noun: "1 fila", "1,250 filas", "3 ejecuciones" (given plural). */
export function countText(n: number, noun: string, plural?: string): string {
  return `${n.toLocaleString("es-MX")} ${n === 1 ? noun : (plural ?? pluralOf(noun))}`;
}

// ---- an agent's state ---------------------------------------------------------------------------

export type AgentState = "on" | "off" | "paused" | "err";

export const STATE_LABELS: Record<AgentState, string> = {
  on: "Activo",
  off: "En pausa",
  paused: "En pausa (todos)",
  err: "Con error",
};

export interface StateInputs {
  is_enabled: boolean;
  status: string;
}

/** Runs started by a test never count as the agent's own. */
export const ownRuns = (runs: readonly AgentRun[]): AgentRun[] =>
  runs.filter((r) => r.trigger !== "test");

/** The card's state: its own switch first, then the pause of all, then how it last ended. */
export function agentState(
  agent: StateInputs,
  allPaused: boolean,
  runs: readonly AgentRun[],
): AgentState {
  if (!agent.is_enabled) return "off";
  if (allPaused) return "paused";
  if (agent.status === "error" || ownRuns(runs)[0]?.status === "error") return "err";
  return "on";
}

export const STRIP_SLOTS = 14;

/** The last 14 runs oldest first, empty slots (null) before them. Takes the runs newest first. */
export function runStrip(runs: readonly AgentRun[]): (AgentRun | null)[] {
  const shown = ownRuns(runs).slice(0, STRIP_SLOTS).reverse();
  return [...Array<null>(STRIP_SLOTS - shown.length).fill(null), ...shown];
}

export type StripTone = "ok" | "bad" | "attention" | "faint";

export function stripTone(status: string): StripTone {
  if (status === "success") return "ok";
  if (status === "error") return "bad";
  if (status === "waiting_approval" || status === "running") return "attention";
  return "faint";
}

/** The error a card shows: the agent's own, else its last run's, else a general line. */
export function lastErrorText(agentError: string, runs: readonly AgentRun[]): string {
  const said = agentError || ownRuns(runs)[0]?.error || "La última vez no terminó bien";
  return said.length > 120 ? `${said.slice(0, 119)}…` : said;
}

// ---- table pages --------------------------------------------------------------------------------

export const TABLE_PAGE_ROWS = 8;

export interface TablePage {
  offset: number;
  limit: number;
  /** "13–20 de 20", or "Sin filas". */
  footer: string;
  hasPrevious: boolean;
  hasNext: boolean;
}

/** Page `p` of a table of `total` rows, newest first: which rows to ask for and how they read. */
export function tablePage(total: number, p: number): TablePage {
  const size = TABLE_PAGE_ROWS;
  const first = Math.max(1, total - (p + 1) * size + 1);
  const last = total - p * size;
  return {
    offset: Math.max(0, total - (p + 1) * size),
    limit: Math.max(1, Math.min(size, total - p * size)),
    footer: total > 0 ? `${first}–${last} de ${total.toLocaleString("es-MX")}` : "Sin filas",
    hasPrevious: p > 0,
    hasNext: first > 1,
  };
}
