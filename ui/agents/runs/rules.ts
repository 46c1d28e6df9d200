// The derived texts of runs, tests, versions and usage: names proposed for tests, the budget bar,
// labels of triggers, authors and checks, relative times, and the lines of test results.
import type { AgentRun, AgentUsage, CheckResult, TestResult } from "./records";

/** A test name from a run's input: a slug of at most 40 characters, free among `taken`. */
export function proposeTestName(input: string, taken: readonly string[]): string {
  const slug =
    input
      .normalize("NFD")
      .replace(/[\u0300-\u036f]/g, "")
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, "-")
      .replace(/^-+|-+$/g, "")
      .slice(0, 40) || "desde-run";
  if (!taken.includes(slug)) return slug;
  let n = 2;
  while (taken.includes(`${slug}-${n}`)) n += 1;
  return `${slug}-${n}`;
}

const validDate = (iso: string): Date | null => {
  const at = new Date(iso);
  return iso !== "" && Number.isFinite(at.getTime()) ? at : null;
};

/** Day, short month, hour and minute (es-MX); "Nunca" without a time. */
export function runStartText(iso: string): string {
  const at = validDate(iso);
  if (!at) return "Nunca";
  return at.toLocaleString("es-MX", {
    day: "numeric",
    month: "short",
    hour: "2-digit",
    minute: "2-digit",
  });
}

/** The name the v3 design gives a test made from a run. */
export const v3TestName = (run: Pick<AgentRun, "started_at">): string =>
  `Ejecución del ${runStartText(run.started_at)}`;

/** A log line's time of day (es-MX hh:mm:ss). */
export function logClock(iso: string): string {
  const at = validDate(iso);
  return at
    ? at.toLocaleTimeString("es-MX", {
        hour: "2-digit",
        minute: "2-digit",
        second: "2-digit",
        hour12: false,
      })
    : "";
}

/** How long ago, in the classic approvals' words; a future or unreadable time is "ahora". */
export function relativeAgo(iso: string, now: number): string {
  const at = validDate(iso);
  if (!at || at.getTime() > now) return "ahora";
  const seconds = (now - at.getTime()) / 1000;
  if (seconds < 60) return "hace un momento";
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `hace ${minutes} min`;
  const hours = Math.floor(minutes / 60);
  if (hours < 48) return `hace ${hours} h`;
  return `hace ${Math.floor(hours / 24)} d`;
}

export type BudgetLevel = "ok" | "warn" | "over";

export interface Budget {
  /** Null without a daily maximum: no bar. */
  percent: number | null;
  level: BudgetLevel;
}

export function budgetOf(usage: Pick<AgentUsage, "tokens_today" | "daily_max_tokens">): Budget {
  const max = usage.daily_max_tokens;
  if (!max || max <= 0) return { percent: null, level: "ok" };
  const percent = Math.min(100, Math.round((usage.tokens_today / max) * 100));
  return { percent, level: percent < 70 ? "ok" : percent < 100 ? "warn" : "over" };
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** The two lines of "Uso de hoy": today's tokens and runs, then the agent's limits. */
export function usageLines(usage: AgentUsage): [string, string] {
  const max = usage.daily_max_tokens;
  const today =
    `${usage.tokens_today} tokens` +
    (max && max > 0 ? ` de ${max}` : " (sin tope diario)") +
    ` · ${plural(usage.runs_today, "ejecución", "ejecuciones")}`;
  const limits: string[] = [];
  if (usage.priority) limits.push(`Prioridad ${usage.priority}`);
  if (usage.window) limits.push(`ventana ${usage.window}`);
  if (usage.approval_timeout_hours !== null)
    limits.push(`aprobaciones vencen a las ${usage.approval_timeout_hours} h`);
  if (usage.pending_events > 0)
    limits.push(`${usage.pending_events} evento(s) esperando ventana o presupuesto`);
  const week = Object.entries(usage.runs_7d);
  if (week.length > 0)
    limits.push(`7 días: ${week.map(([status, count]) => `${count} ${status}`).join(", ")}`);
  return [today, limits.join(" · ")];
}

const TRIGGER_LABELS: Record<string, string> = {
  manual: "Lo ejecutaste tú",
  cron: "Por su horario",
  scheduled: "Por su horario",
  interval: "Cada tanto",
  continuous: "Cada tanto",
  mqtt: "Por un aviso",
  event: "Por un evento",
  source_event: "Porque llegó algo",
  webhook: "Por el webhook",
  api: "Por la API de Velmora",
  chat: "Desde el chat",
  test: "Prueba",
  agent: "Lo llamó otro agente",
};

/** The v3 words for what started a run; an unknown trigger shows as it came. */
export const triggerLabel = (trigger: string): string => TRIGGER_LABELS[trigger] ?? trigger;

/** The v3 words for who made a version. */
export function authorLabel(createdBy: string): string {
  if (createdBy.startsWith("template:")) return "Desde una plantilla";
  if (createdBy.startsWith("to-test:")) return "Agregué una prueba";
  if (createdBy.startsWith("propose")) return "La armé con tu descripción";
  if (createdBy.startsWith("restore:")) return "Volviste a una versión anterior";
  return "La cambiaste";
}

const CHECK_LABELS: Record<string, string> = {
  not_empty: "no vacío",
  equals: "igual a",
  contains: "contiene",
  matches: "coincide con",
  min_len: "largo mínimo",
  status: "estado del run",
};

export const checkLabel = (check: string): string => CHECK_LABELS[check] ?? check;

const cut = (value: string, max: number) =>
  value.length > max ? `${value.slice(0, max)}…` : value;

const asText = (value: unknown): string =>
  typeof value === "string" ? value : (JSON.stringify(value) ?? "");

/** What a check looked at and what it expected. */
export function checkLine(check: CheckResult): string {
  const shown =
    check.check === "not_empty" || check.check === "status"
      ? ""
      : ` ${JSON.stringify(check.expected) ?? ""}`;
  return `${check.target} ${checkLabel(check.check)}${shown}`;
}

/** Why a failed check did not pass. */
export function checkFailure(check: CheckResult): string {
  if (check.reason) return check.reason;
  if (check.actual !== undefined && check.actual !== null)
    return `valor real: ${cut(asText(check.actual), 120)}`;
  return "no pasó";
}

/** The latest result of each test: the first listed for its name. */
export function latestResults(runs: readonly TestResult[]): Map<string, TestResult> {
  const latest = new Map<string, TestResult>();
  for (const run of runs) if (!latest.has(run.name)) latest.set(run.name, run);
  return latest;
}

/** The v3 line of one test. */
export function v3TestState(result: TestResult | undefined): string {
  if (!result) return "Sin correr";
  if (result.passed) return "Pasa";
  const failed = result.details.checks.find((c) => !c.passed);
  const first =
    result.details.error ||
    (failed ? `${checkLine(failed)}: ${checkFailure(failed)}` : "") ||
    "no pasó";
  return `Falla: ${first.slice(0, 80)}`;
}

/** The v3 message after running tests. */
export function v3TestRunMessage(results: readonly TestResult[]): string {
  const failing = results.filter((r) => !r.passed).length;
  const head = `Corrí ${plural(results.length, "prueba", "pruebas")}: `;
  if (failing === 0) return head + (results.length === 1 ? "pasa" : "todas pasan");
  return `${head}${failing} ${failing === 1 ? "falla" : "fallan"}`;
}

/** A test's input as the classic list shows it. */
export function testInputText(input: unknown): string {
  if (input && typeof input === "object" && !Array.isArray(input)) {
    const text = (input as Record<string, unknown>).input_text;
    if (typeof text === "string" && text !== "") return text;
    if (Object.keys(input).length > 0) return JSON.stringify(input);
  }
  return "(sin entrada)";
}

/** How many rated runs a suggestion learnt from. */
export const examplesUsedText = (n: number): string =>
  `${n} ejecución${n === 1 ? "" : "es"} usada${n === 1 ? "" : "s"}`;

/** The classic expired list: the reason says exactly that the approval expired. */
export const EXPIRED_REASON = "aprobación vencida";
export const isExpiredClassic = (run: AgentRun): boolean => run.cancel_reason === EXPIRED_REASON;
/** The v3 expired list: the reason mentions it among other words. */
export const isExpiredV3 = (run: AgentRun): boolean => run.cancel_reason.includes(EXPIRED_REASON);
