// The classic kiosk page's start: ask the box for a kiosk session, and while the network is the
// trouble try again after a growing wait; any other refusal stops with its message. Timers and the
// box calls are injected, and a generation counter drops an answer that a newer try overtook.
import { failureText } from "./desktopFiles";
import { retryDelayMs } from "./kioskRules";
import { readDevices, readScenes, type QuickDevice, type QuickScene } from "./quickTools";

export interface KioskWorkspaceNames {
  name: string;
  agentName: string;
}

export type KioskSessionView =
  | { phase: "loading" }
  | { phase: "offline"; attempt: number }
  | { phase: "error"; message: string }
  | {
      phase: "ready";
      workspace: KioskWorkspaceNames;
      scenes: QuickScene[];
      devices: QuickDevice[];
    };

export const SESSION_FAILED_TEXT = "No se pudo iniciar el modo rápido";

export interface KioskSessionTimers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface KioskSessionDeps {
  getSession(): Promise<{ workspace?: { name?: string; agent_name?: string } }>;
  listScenes(): Promise<unknown>;
  listDevices(): Promise<unknown>;
  isOffline(error: unknown): boolean;
  timers: KioskSessionTimers;
  onChange(view: KioskSessionView): void;
}

const emptyOnFailure = (list: () => Promise<unknown>) => list().catch(() => []);

export class KioskSessionStarter {
  private view: KioskSessionView = { phase: "loading" };
  private attempt = 0;
  private retry: unknown = null;
  private generation = 0;
  private stopped = false;

  constructor(private readonly deps: KioskSessionDeps) {}

  current(): KioskSessionView {
    return this.view;
  }

  /** Tries now; "Reintentar ahora" calls it too, dropping the wait that was pending. */
  async start(): Promise<void> {
    if (this.stopped) return;
    this.clearRetry();
    const generation = ++this.generation;
    let session: Awaited<ReturnType<KioskSessionDeps["getSession"]>>;
    try {
      session = await this.deps.getSession();
    } catch (error) {
      if (this.stopped || generation !== this.generation) return;
      this.failed(error);
      return;
    }
    if (this.stopped || generation !== this.generation) return;
    this.attempt = 0;
    const workspace = {
      name: session.workspace?.name ?? "",
      agentName: session.workspace?.agent_name ?? "",
    };
    // The page opens with its lists, so the tools never show "nothing configured" while they load.
    const [scenes, devices] = await Promise.all([
      emptyOnFailure(this.deps.listScenes),
      emptyOnFailure(this.deps.listDevices),
    ]);
    if (this.stopped || generation !== this.generation) return;
    this.set({
      phase: "ready",
      workspace,
      scenes: readScenes(scenes),
      devices: readDevices(devices),
    });
  }

  stop(): void {
    this.stopped = true;
    this.clearRetry();
  }

  private failed(error: unknown): void {
    if (!this.deps.isOffline(error)) {
      this.set({ phase: "error", message: failureText(error) || SESSION_FAILED_TEXT });
      return;
    }
    this.attempt += 1;
    this.set({ phase: "offline", attempt: this.attempt });
    this.retry = this.deps.timers.setTimeout(() => {
      this.retry = null;
      void this.start();
    }, retryDelayMs(this.attempt));
  }

  private clearRetry(): void {
    if (this.retry !== null) this.deps.timers.clearTimeout(this.retry);
    this.retry = null;
  }

  private set(view: KioskSessionView): void {
    this.view = view;
    this.deps.onChange(view);
  }
}
