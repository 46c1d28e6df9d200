// A nightly run ("Fase REM") as the box runs it: its "nce.*" events on every notifications socket
// and the same progress in GET nce/status, step after step until it finishes or POST nce/stop
// ends it. The demo by hand starts one a minute after the first socket opens (FAKEBOX_NCE_DEMO=1).
import type { FakeBox } from "./server";

export interface RunTimers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface NightlyRunOptions {
  /** The whole run's length in ms; each of the steps takes an equal share. */
  durationMs?: number;
  steps?: readonly string[];
  profileName?: string;
  timers?: RunTimers;
}

export const DEMO_RUN_MS = 40_000;

export const DEMO_RUN_STEPS: readonly string[] = [
  "Extrayendo hechos del día",
  "Detectando patrones de comportamiento",
  "Analizando estilo de comunicación",
  "Consolidando memorias",
  "Generando recomendaciones",
];

interface ActiveRun {
  finish(aborted: boolean): void;
}

const active = new WeakMap<FakeBox, ActiveRun>();

const realTimers: RunTimers = {
  setTimeout: (callback, ms) => setTimeout(callback, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** Starts a run unless one is already going; false when one was. */
export function startNightlyRun(box: FakeBox, options: NightlyRunOptions = {}): boolean {
  if (active.has(box)) return false;
  const steps = options.steps ?? DEMO_RUN_STEPS;
  const stepMs = (options.durationMs ?? DEMO_RUN_MS) / Math.max(1, steps.length);
  const timers = options.timers ?? realTimers;
  const profile = options.profileName ?? "Ana";
  const now = () => box.clock.now();
  const startedAt = now();
  let pending: unknown = null;

  const emit = (event: Record<string, unknown>, status: Record<string, unknown> = {}) => {
    box.state.nce = { ...box.state.nce, ...status };
    box.notify({ ...event, ts: now() });
  };
  const finish = (aborted: boolean) => {
    if (pending !== null) timers.clearTimeout(pending);
    pending = null;
    active.delete(box);
    if (aborted) emit({ type: "nce.abort_requested" });
    emit(
      aborted
        ? { type: "nce.finished", aborted: true }
        : { type: "nce.finished", summary: { facts_total: 12, patterns_total: 3 } },
      { is_running: false, finished_at: new Date(now()).toISOString(), aborted },
    );
  };
  const step = (index: number) => {
    if (index > 0) {
      emit({ type: "nce.step_completed", current_step: index, duration_ms: stepMs });
    }
    if (index >= steps.length) {
      finish(false);
      return;
    }
    const label = steps[index];
    emit(
      { type: "nce.step_started", current_step: index + 1, step_label: label },
      { current_step: index + 1, step_label: label },
    );
    pending = timers.setTimeout(() => step(index + 1), stepMs);
  };

  active.set(box, { finish });
  emit(
    { type: "nce.run_started", users_total: 1 },
    {
      is_running: true,
      current_step: 0,
      total_steps: steps.length,
      step_label: "Preparando",
      started_at: new Date(startedAt).toISOString(),
      finished_at: null,
      aborted: false,
      users_total: 1,
    },
  );
  emit({ type: "nce.user_started", profile_name: profile }, { current_profile: profile });
  step(0);
  return true;
}

/** Ends the running run as stopped by the user; false when none was running. */
export function stopNightlyRun(box: FakeBox): boolean {
  const run = active.get(box);
  if (!run) return false;
  run.finish(true);
  return true;
}
