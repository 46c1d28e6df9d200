// The box's updates: its status and its updater's progress read from `unknown`, the sizes and
// times as each design writes them, and the rule that follows a running update from poll to poll.
import { WEEKDAYS } from "../shell/kit";

export const UPDATE_PHASE_TEXTS: Readonly<Record<string, string>> = {
  backup: "Respaldando tus datos",
  sync: "Preparando los archivos",
  build: "Construyendo la nueva versión",
  countdown: "Terminando las conversaciones en curso",
  swap: "Encendiendo los servicios",
  healthcheck: "Verificando que todo esté bien",
  rolling_back: "Restaurando la versión anterior",
};

const STILL_RUNNING = new Set(["preparing", "countdown", "starting"]);

export const UPDATE_POLL_MS = 3000;
export const STATUS_REREAD_MS = 4000;

export interface UpdaterProgress {
  phase: string;
  step: number;
  total: number;
  iaAvailable: boolean;
  currentVersion: string | null;
  targetVersion: string | null;
}

export interface ReadyUpdate {
  version: string;
  sizeBytes: number | null;
  downtimeS: number;
  title: string | null;
  highlights: string[];
}

export interface UpdateStatus {
  currentVersion: string | null;
  available: ReadyUpdate | null;
  decision: { action: string; applyAt: string | null } | null;
  last: { phase: string; version: string | null } | null;
  maintenanceScheduled: boolean;
}

const field = (value: unknown, name: string): unknown =>
  value && typeof value === "object" ? (value as Record<string, unknown>)[name] : undefined;
const text = (value: unknown): string | null =>
  typeof value === "string" && value !== "" ? value : null;
const count = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) ? value : null;

export function readUpdaterProgress(answer: unknown): UpdaterProgress | null {
  const phase = text(field(answer, "phase"));
  if (!phase) return null;
  return {
    phase,
    step: count(field(answer, "step")) ?? 0,
    total: count(field(answer, "total")) ?? 0,
    iaAvailable: field(answer, "ia_available") === true,
    currentVersion: text(field(answer, "current_version")),
    targetVersion: text(field(answer, "target_version")),
  };
}

export function readUpdateStatus(answer: unknown): UpdateStatus | null {
  if (!answer || typeof answer !== "object" || Array.isArray(answer)) return null;
  const ready = field(answer, "available");
  const version = text(field(ready, "product_version"));
  const notes = field(ready, "release_notes_es");
  const highlights = field(notes, "highlights");
  const decision = field(answer, "decision");
  const action = text(field(decision, "action"));
  const last = field(answer, "last");
  const lastPhase = text(field(last, "phase"));
  return {
    currentVersion: text(field(answer, "current_version")),
    available: version
      ? {
          version,
          sizeBytes: count(field(ready, "size_bytes")),
          downtimeS: count(field(field(ready, "apply"), "estimated_downtime_s")) ?? 300,
          title: text(field(notes, "title")),
          highlights: Array.isArray(highlights)
            ? highlights.filter((h): h is string => typeof h === "string")
            : [],
        }
      : null,
    decision: action ? { action, applyAt: text(field(decision, "apply_at")) } : null,
    last: lastPhase ? { phase: lastPhase, version: text(field(last, "version")) } : null,
    maintenanceScheduled: field(answer, "maintenance_scheduled") === true,
  };
}

export const isActivePhase = (phase: string): boolean => phase in UPDATE_PHASE_TEXTS;
export const lastStillRunning = (status: UpdateStatus | null): boolean =>
  status?.last != null && STILL_RUNNING.has(status.last.phase);

/** Megabytes as the classic view counts them (2^20 bytes), at least 1. */
export const classicMegabytes = (bytes: number): number => Math.max(1, Math.round(bytes / 1048576));
/** Megabytes as the v3 view counts them (10^6 bytes). */
export const v3Megabytes = (bytes: number): number => Math.round(bytes / 1_000_000);
/** The downtime in whole minutes, at least 1. */
export const downtimeMinutes = (seconds: number): number => Math.max(1, Math.round(seconds / 60));

/** The progress screen's phase line; without updater data the plain one. */
export function phaseLine(progress: UpdaterProgress | null): string {
  if (!progress) return "Actualizando tu IA — esta pantalla se irá sola al terminar";
  const phase = UPDATE_PHASE_TEXTS[progress.phase] ?? "Actualizando…";
  return progress.total > 0
    ? `${phase} — paso ${Math.max(1, progress.step)} de ${progress.total}`
    : phase;
}

/** The progress bar's share, 0..1 (a tenth without a total). */
export const progressShare = (progress: UpdaterProgress | null): number =>
  progress && progress.total > 0 ? Math.min(1, Math.max(0, progress.step / progress.total)) : 0.1;

/** "<weekday hour:minute>" of a scheduled time, or null when it is not readable. */
export function scheduledAt(applyAt: string | null): string | null {
  if (!applyAt) return null;
  const at = new Date(applyAt);
  if (!Number.isFinite(at.getTime())) return null;
  return `${WEEKDAYS[at.getDay()]} ${at.getHours()}:${String(at.getMinutes()).padStart(2, "0")}`;
}

// ---- following a running update ------------------------------------------------------------

export type UpdateView =
  { type: "loading" } | { type: "normal" } | { type: "progress"; progress: UpdaterProgress | null };

export interface UpdateFollowState {
  view: UpdateView;
  status: UpdateStatus | null;
  polling: boolean;
  /** The version of a run that just finished, for the banner; cleared by a click. */
  banner: string | null;
}

export interface UpdateFollowDeps {
  /** The updater's progress, or null when it does not answer (or answers something unreadable). */
  readUpdater(): Promise<UpdaterProgress | null>;
  /** The box's status, or null when the API does not answer. */
  readStatus(): Promise<UpdateStatus | null>;
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  onChange(state: UpdateFollowState): void;
}

/**
 * Follows the box's update: reads the updater and the status together at the start, polls the
 * updater every 3 s only while a run is active, falls back to the status when the updater is
 * silent, and keeps polling while neither answers. A stopped follower drops late answers.
 */
export class UpdateFollower {
  private state: UpdateFollowState = {
    view: { type: "loading" },
    status: null,
    polling: false,
    banner: null,
  };
  private timer: unknown = null;
  private reread: unknown = null;
  private stopped = false;

  constructor(private readonly deps: UpdateFollowDeps) {}

  get current(): UpdateFollowState {
    return this.state;
  }

  private set(changes: Partial<UpdateFollowState>) {
    if (this.stopped) return;
    this.state = { ...this.state, ...changes };
    this.deps.onChange(this.state);
  }

  async start(): Promise<void> {
    const [progress, status] = await Promise.all([this.deps.readUpdater(), this.deps.readStatus()]);
    if (this.stopped) return;
    if (progress && isActivePhase(progress.phase)) {
      this.set({ status, view: { type: "progress", progress } });
      this.poll();
    } else if (lastStillRunning(status)) {
      this.set({ status, view: { type: "progress", progress: null } });
      this.poll();
    } else {
      this.set({ status, view: { type: "normal" } });
    }
  }

  /** Starts polling, unless it already does (the apply's "now" and its 409). */
  poll(): void {
    if (this.stopped || this.state.polling) return;
    this.set({ polling: true });
    this.schedule();
  }

  private schedule() {
    this.timer = this.deps.setTimeout(() => void this.tick(), UPDATE_POLL_MS);
  }

  private finish(banner: string | null, status: UpdateStatus | null) {
    this.set({
      polling: false,
      view: { type: "normal" },
      ...(status ? { status } : {}),
      ...(banner ? { banner } : {}),
    });
  }

  private async tick(): Promise<void> {
    this.timer = null;
    const progress = await this.deps.readUpdater();
    if (this.stopped) return;
    if (progress) {
      if (isActivePhase(progress.phase)) {
        this.set({ view: { type: "progress", progress } });
        this.schedule();
        return;
      }
      this.finish(progress.phase === "done" ? progress.targetVersion : null, null);
      this.reread = this.deps.setTimeout(() => void this.refreshStatus(), STATUS_REREAD_MS);
      return;
    }
    const status = await this.deps.readStatus();
    if (this.stopped) return;
    if (!status || lastStillRunning(status)) {
      // The box is down or still installing, and the updater tells nothing: the plain screen.
      this.set({ view: { type: "progress", progress: null } });
      this.schedule();
      return;
    }
    this.finish(status.last?.phase === "done" ? status.last.version : null, status);
  }

  /** Reads the status again (after an apply, a postpone or a finished run). */
  async refreshStatus(): Promise<void> {
    this.reread = null;
    const status = await this.deps.readStatus();
    if (status) this.set({ status });
  }

  /** The refresh button: the updater, then the status. */
  async refresh(): Promise<void> {
    const progress = await this.deps.readUpdater();
    if (this.stopped) return;
    if (progress && isActivePhase(progress.phase)) {
      this.set({ view: { type: "progress", progress } });
      this.poll();
      return;
    }
    await this.refreshStatus();
  }

  hideBanner(): void {
    this.set({ banner: null });
  }

  stop(): void {
    this.stopped = true;
    if (this.timer !== null) this.deps.clearTimeout(this.timer);
    if (this.reread !== null) this.deps.clearTimeout(this.reread);
  }
}
