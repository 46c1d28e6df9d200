// The live state of the box's nightly processing ("Fase REM"): the status read at mount, then each
// "nce.*" event of the notifications socket applied in order.

export type NceLogKind = "info" | "step" | "warn" | "error";

export interface NceLog {
  ts: number;
  text: string;
  kind: NceLogKind;
}

export interface NceState {
  isRunning: boolean;
  currentStep: number;
  totalSteps: number;
  stepLabel: string;
  currentProfile: string;
  usersTotal: number;
  usersDone: number;
  startedAt: number | string | null;
  finishedAt: number | string | null;
  lastLog: string;
  error: string;
  aborted: boolean;
  logs: NceLog[];
}

export const initialNceState: NceState = {
  isRunning: false,
  currentStep: 0,
  totalSteps: 5,
  stepLabel: "",
  currentProfile: "",
  usersTotal: 0,
  usersDone: 0,
  startedAt: null,
  finishedAt: null,
  lastLog: "",
  error: "",
  aborted: false,
  logs: [],
};

export const nceStepLabels: Record<number, string> = {
  1: "Extrayendo hechos del día",
  2: "Detectando patrones de comportamiento",
  3: "Analizando estilo de comunicación",
  4: "Consolidando memorias",
  5: "Generando recomendaciones",
};

const MAX_LOGS = 30;

export type NceEvent = Record<string, unknown> & { type: string };

/** What an applied event asks the page to tell other parts of the window. */
export type NceSignal = "rem-voice-changed" | "rem-nce-finished" | null;

const text = (value: unknown): string | null =>
  typeof value === "string" && value !== "" ? value : null;
const num = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) ? value : null;

/** Milliseconds as "850ms", "12.3s" or "2m5s". */
export function formatDuration(ms: number): string {
  if (ms < 1000) return `${Math.round(ms)}ms`;
  if (ms < 60_000) return `${(ms / 1000).toFixed(1)}s`;
  const minutes = Math.floor(ms / 60_000);
  return `${minutes}m${Math.floor((ms % 60_000) / 1000)}s`;
}

/** The state read from `nce/status`, over the current one. */
export function fromStatus(state: NceState, body: Record<string, unknown>): NceState {
  return {
    ...state,
    isRunning: body.is_running === true,
    currentStep: num(body.current_step) ?? state.currentStep,
    totalSteps: num(body.total_steps) ?? 5,
    stepLabel: text(body.step_label) ?? state.stepLabel,
    currentProfile: text(body.current_profile) ?? state.currentProfile,
    usersTotal: num(body.users_total) ?? state.usersTotal,
    usersDone: num(body.users_done) ?? state.usersDone,
    startedAt: (body.started_at as string | number | null | undefined) ?? state.startedAt,
    finishedAt: (body.finished_at as string | number | null | undefined) ?? state.finishedAt,
    lastLog: text(body.last_log) ?? state.lastLog,
    error: text(body.error) ?? state.error,
    aborted: body.aborted === true,
  };
}

export function applyNceEvent(
  state: NceState,
  event: NceEvent,
  now: number,
): { state: NceState; signal: NceSignal } {
  const name = event.type.slice("nce.".length);
  const ts = num(event.ts) ?? now;
  const profile = text(event.profile_name) ?? text(event.current_profile) ?? state.currentProfile;
  let next: NceState = state;
  let signal: NceSignal = null;
  const log = (line: string, kind: NceLogKind = "info") => {
    next = {
      ...next,
      lastLog: line,
      logs: [...next.logs, { ts, text: line, kind }].slice(-MAX_LOGS),
    };
  };
  switch (name) {
    case "run_started": {
      const users = num(event.users_total) ?? 0;
      next = {
        ...initialNceState,
        isRunning: true,
        usersTotal: users,
        startedAt: ts,
        stepLabel: "Preparando",
      };
      log(
        event.kind === "backfill"
          ? `Backfill del NCE iniciado (${users} usuarios)`
          : `NCE iniciado (${users} usuarios)`,
      );
      break;
    }
    case "user_started":
      next = {
        ...state,
        currentProfile: profile,
        currentStep: 0,
        stepLabel: text(event.step_label) ?? "Recolectando datos",
      };
      log(`▸ ${profile}: recolectando datos del día`);
      break;
    case "user_skipped":
      log(`▸ ${profile}: sin mensajes para analizar (omitido)`);
      break;
    case "step_started": {
      const step = num(event.current_step) ?? num(event.step) ?? state.currentStep;
      const label =
        text(event.step_label) ?? text(event.label) ?? nceStepLabels[step] ?? state.stepLabel;
      next = { ...state, currentStep: step, stepLabel: label };
      log(`Paso ${step}/${state.totalSteps} · ${label}`, "step");
      break;
    }
    case "step_completed": {
      const step = num(event.current_step) ?? num(event.step) ?? state.currentStep;
      if (event.ok === false) {
        log(`✗ Paso ${step} falló: ${text(event.error) ?? "desconocido"}`, "warn");
      } else {
        const ms = num(event.duration_ms) ?? num(event.duration);
        log(`✓ Paso ${step} completado${ms === null ? "" : ` (${formatDuration(ms)})`}`);
      }
      break;
    }
    case "applying_changes":
      next = { ...state, stepLabel: text(event.step_label) ?? "Aplicando cambios" };
      log("Aplicando cambios a la base de memorias…");
      break;
    case "abort_requested":
      next = { ...state, stepLabel: "Deteniendo proceso…" };
      log("Detención solicitada por el usuario", "warn");
      break;
    case "finished": {
      const aborted = event.aborted === true;
      const error = text(event.error) ?? "";
      next = {
        ...state,
        isRunning: false,
        finishedAt: ts,
        aborted,
        error,
        stepLabel: aborted ? "Detenido" : error ? "Error" : "Completado",
      };
      if (aborted) log("Proceso detenido. Se reintentará en la próxima corrida.", "warn");
      else if (error) log(`Error: ${error}`, "error");
      else {
        const summary = (event.summary ?? {}) as Record<string, unknown>;
        log(
          `Completado · ${num(summary.facts_total) ?? 0} hechos · ${num(summary.patterns_total) ?? 0} patrones`,
        );
        signal = "rem-nce-finished";
      }
      break;
    }
    case "error":
    case "failed": {
      const error = text(event.error) ?? text(event.message) ?? "Error desconocido";
      next = { ...state, error };
      log(`Error: ${error}`, "error");
      break;
    }
    case "rem_voice_cache_ready":
      return { state, signal: "rem-voice-changed" };
    default:
      log(`(evento desconocido: ${name})`);
  }
  return { state: next, signal };
}
