// The v3 shell's watch on the box: a countdown from 8 that checks each time it runs out (always
// while the box is lost, only while the page is visible otherwise), the browser's offline and
// online events, and "Reintentar". A check tries the current address first while connected and
// looks for another address first once lost.
import { BACK_MS, RETRY_FROM, RetryCountdown, type CountdownTimers } from "../kit";
import type { BoxConnectionState } from "./notices";

export { BACK_MS, RETRY_FROM } from "../kit";

export interface BoxConnectionView {
  estado: BoxConnectionState;
  reintento: number;
}

export type ConnectionTimers = CountdownTimers;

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
  private readonly countdown: RetryCountdown;
  private back: unknown = null;
  private generation = 0;
  private stopped = false;

  constructor(private readonly deps: BoxConnectionDeps) {
    this.countdown = new RetryCountdown(deps.timers, (left, due) => this.onSecond(left, due));
  }

  start(): void {
    this.countdown.start();
  }

  stop(): void {
    this.stopped = true;
    this.countdown.stop();
    if (this.back !== null) this.deps.timers.clearTimeout(this.back);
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

  private onSecond(left: number, due: boolean): void {
    this.set({ reintento: left });
    if (due && (this.view.estado === "sin" || this.deps.pageVisible())) void this.check();
  }
}
