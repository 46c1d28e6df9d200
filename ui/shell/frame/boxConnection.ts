// The v3 shell's watch on the box: a countdown from 8 that checks each time it runs out (always
// while the box is lost, only while the page is visible otherwise), the browser's offline and
// online events, and "Reintentar". A check tries the current address first while connected and
// looks for another address first once lost.
import type { BoxConnectionState } from "./notices";

export const RETRY_FROM = 8;
export const BACK_MS = 2_600;

export interface BoxConnectionView {
  estado: BoxConnectionState;
  reintento: number;
}

export interface ConnectionTimers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface BoxConnectionDeps {
  /** GET health/live on the active address. */
  probeLive(): Promise<boolean>;
  /** Looks for an address that answers and makes it the active one. */
  resolveBase(): Promise<boolean>;
  pageVisible(): boolean;
  timers: ConnectionTimers;
  onChange(view: BoxConnectionView): void;
}

const attempt = (step: () => Promise<boolean>) => step().catch(() => false);

export class BoxConnectionMonitor {
  private view: BoxConnectionView = { estado: "bien", reintento: RETRY_FROM };
  private tick: unknown = null;
  private back: unknown = null;
  private generation = 0;
  private stopped = false;

  constructor(private readonly deps: BoxConnectionDeps) {}

  start(): void {
    this.scheduleTick();
  }

  stop(): void {
    this.stopped = true;
    if (this.tick !== null) this.deps.timers.clearTimeout(this.tick);
    if (this.back !== null) this.deps.timers.clearTimeout(this.back);
    this.tick = null;
    this.back = null;
  }

  current(): BoxConnectionView {
    return this.view;
  }

  /** The browser went offline: lost at once, without asking. */
  offline(): void {
    this.generation += 1;
    this.lose();
  }

  /** Checks now: the online event and "Reintentar". */
  async check(): Promise<void> {
    if (this.stopped) return;
    const generation = ++this.generation;
    const lost = this.view.estado === "sin";
    const steps = lost
      ? [this.deps.resolveBase, this.deps.probeLive]
      : [this.deps.probeLive, this.deps.resolveBase];
    let ok = false;
    for (const step of steps) {
      ok = await attempt(step);
      if (ok || this.stopped || generation !== this.generation) break;
    }
    // A later check, or the offline event, has spoken since this one left.
    if (this.stopped || generation !== this.generation) return;
    if (ok) this.recover();
    else this.lose();
  }

  private set(patch: Partial<BoxConnectionView>): void {
    this.view = { ...this.view, ...patch };
    this.deps.onChange(this.view);
  }

  private lose(): void {
    if (this.back !== null) this.deps.timers.clearTimeout(this.back);
    this.back = null;
    if (this.view.estado !== "sin") this.set({ estado: "sin" });
  }

  private recover(): void {
    if (this.view.estado !== "sin") return;
    this.set({ estado: "volvio" });
    this.back = this.deps.timers.setTimeout(() => {
      this.back = null;
      this.set({ estado: "bien" });
    }, BACK_MS);
  }

  private scheduleTick(): void {
    if (this.stopped) return;
    this.tick = this.deps.timers.setTimeout(() => {
      this.tick = null;
      this.onSecond();
      this.scheduleTick();
    }, 1_000);
  }

  private onSecond(): void {
    if (this.view.reintento > 1) {
      this.set({ reintento: this.view.reintento - 1 });
      return;
    }
    this.set({ reintento: RETRY_FROM });
    if (this.view.estado === "sin" || this.deps.pageVisible()) void this.check();
  }
}
