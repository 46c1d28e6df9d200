// What a v3 approval card says about a waiting run: which of three forms it takes, its title, the
// items the owner may leave out, how long it has left and how the answer reads afterwards.
import { isObject } from "../spec";
import type { AgentRun } from "./records";
import { runStartText } from "./rules";

export const DEFAULT_APPROVAL_HOURS = 72;
const INSERTED_SUFFIX = "__aprobacion";
const IGNORED_KEYS = new Set(["antes_de", "paso", "motivo", "approved", "by"]);
const RECIPIENT_KEYS = [
  "para",
  "to",
  "destinatario",
  "cliente",
  "nombre",
  "name",
  "email",
  "correo",
];
const TEXT_KEYS = ["texto", "mensaje", "body", "cuerpo", "text", "message", "resumen", "summary"];

export interface ApprovalItem {
  recipient: string;
  text: string;
}

export interface ApprovalEntry {
  key: string;
  text: string;
}

export type ApprovalCard =
  | { kind: "before_step"; title: string; entries: ApprovalEntry[] }
  | { kind: "items"; items: ApprovalItem[] }
  | { kind: "generic"; title: string; entries: ApprovalEntry[] };

export interface ApprovalContext {
  features: readonly string[];
  /** The recipe text of one of the agent's steps, when the screen knows it. */
  stepText?(stepId: string): string | undefined;
}

const firstText = (item: Record<string, unknown>, keys: string[]): string => {
  for (const key of keys) {
    const value = item[key];
    if (typeof value === "string" && value !== "") return value;
  }
  return "";
};

function readItem(item: unknown): ApprovalItem {
  if (!isObject(item))
    return { recipient: "", text: typeof item === "string" ? item : JSON.stringify(item) };
  return {
    recipient: firstText(item, RECIPIENT_KEYS),
    text: firstText(item, TEXT_KEYS) || JSON.stringify(item),
  };
}

const lowerFirst = (text: string) => text.charAt(0).toLowerCase() + text.slice(1);

function entriesOf(pending: Record<string, unknown>): ApprovalEntry[] {
  return Object.entries(pending)
    .filter(
      ([key, value]) =>
        !IGNORED_KEYS.has(key) && value !== null && value !== undefined && value !== "",
    )
    .filter(([, value]) => !(Array.isArray(value) && value.length === 0))
    .filter(([, value]) => !(isObject(value) && Object.keys(value).length === 0))
    .map(([key, value]) => ({
      key,
      text: typeof value === "string" ? value : JSON.stringify(value, null, 2),
    }));
}

/** The form of a waiting run's card. */
export function approvalCard(run: AgentRun, context: ApprovalContext): ApprovalCard {
  const pending = isObject(run.pending_input) ? run.pending_input : {};
  const agent = `«${run.agent_name}»`;
  const before = typeof pending.antes_de === "string" ? pending.antes_de : "";
  if (run.waiting_node.endsWith(INSERTED_SUFFIX) && before !== "") {
    const what = context.stepText?.(before) ?? before;
    return {
      kind: "before_step",
      title: `${agent} quiere: ${lowerFirst(what)}`,
      entries: entriesOf(pending),
    };
  }
  if (context.features.includes("approve_exclude")) {
    const lists = Object.entries(pending).filter(
      ([key, value]) => !IGNORED_KEYS.has(key) && Array.isArray(value),
    );
    if (lists.length === 1)
      return { kind: "items", items: (lists[0][1] as unknown[]).map(readItem) };
  }
  return { kind: "generic", title: `${agent} espera tu visto bueno`, entries: entriesOf(pending) };
}

/** The title of an item card, counting the items still included. */
export const itemsTitle = (agentName: string, included: number): string =>
  `«${agentName}» quiere mandar ${included} ${included === 1 ? "mensaje" : "mensajes"}`;

/** Whole hours left before the approval expires, never below 0. */
export function hoursLeft(startedAt: string, timeoutHours: number | null, now: number): number {
  const started = Date.parse(startedAt);
  const timeout = timeoutHours ?? DEFAULT_APPROVAL_HOURS;
  const since = Number.isFinite(started) ? (now - started) / 3_600_000 : 0;
  return Math.max(0, Math.round(timeout - since));
}

export function approvalSubtitle(run: AgentRun, timeoutHours: number | null, now: number): string {
  const left = hoursLeft(run.started_at, timeoutHours, now);
  const when =
    left === 0
      ? "está por vencer"
      : `vence en ${left} ${left === 1 ? "hora" : "horas"} si no respondes`;
  return `${runStartText(run.started_at)} · ${when}`;
}

/** Whether the card warns that something leaves the home. */
export function leavesHome(run: AgentRun, guardedStepReachesOutside: boolean): boolean {
  const pending = isObject(run.pending_input) ? run.pending_input : {};
  const motivo = typeof pending.motivo === "string" ? pending.motivo.toLowerCase() : "";
  return motivo.includes("sale de tu casa") || guardedStepReachesOutside;
}

/** The step an approval guards: the one it was put before, else the approval step itself. */
export function guardedStep(run: AgentRun): string {
  const pending = isObject(run.pending_input) ? run.pending_input : {};
  return typeof pending.antes_de === "string" && pending.antes_de !== ""
    ? pending.antes_de
    : run.waiting_node;
}

/** The v3 approve body: the exclusions only when approving without some items. */
export function v3ApproveBody(
  approved: boolean,
  excluded: readonly number[],
): Record<string, unknown> {
  return approved && excluded.length > 0
    ? { approved, exclude: [...excluded].sort((a, b) => a - b) }
    : { approved };
}

/** The toast after the box took the answer. */
export function approvalToast(
  agentName: string,
  approved: boolean,
  excludedSome: boolean,
  status: string,
): string {
  if (!approved) return "No mandé nada";
  if (status === "error")
    return excludedSome ? "Quitaste a todos: no mandé nada" : `«${agentName}» siguió pero falló`;
  return `Aprobado: «${agentName}» siguió`;
}
