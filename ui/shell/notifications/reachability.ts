// Whether the box answers at all: `health/live` every 8 s while it does, every 3 s while it does
// not, at once when the browser says it is back online, and "down" at once when it says offline.
import type { Timers } from "./connection";

export interface Reachability {
  reachable: boolean;
  /** True for 2.4 s after the box came back from a loss. */
  recovered: boolean;
}

export interface ReachabilityDeps {
  check(): Promise<boolean>;
  timers: Timers;
  onChange(state: Reachability): void;
}

export class ReachabilityMonitor {
  private state: Reachability = { reachable: true, recovered: false };
  private next: unknown = null;
  private recoveredTimer: unknown = null;
  private lost = false;
  private stopped = false;
  private generation = 0;

  constructor(private readonly deps: ReachabilityDeps) {}

  private set(patch: Partial<Reachability>): void {
    this.state = { ...this.state, ...patch };
    this.deps.onChange(this.state);
  }

  private mark(reachable: boolean): void {
    if (!reachable) {
      this.lost = true;
      if (this.recoveredTimer !== null) this.deps.timers.clearTimeout(this.recoveredTimer);
      this.recoveredTimer = null;
      if (this.state.reachable || this.state.recovered)
        this.set({ reachable: false, recovered: false });
      return;
    }
    if (this.state.reachable) return;
    const recovered = this.lost;
    this.lost = false;
    this.set({ reachable: true, recovered });
    if (recovered) {
      this.recoveredTimer = this.deps.timers.setTimeout(() => {
        this.recoveredTimer = null;
        this.set({ recovered: false });
      }, 2400);
    }
  }

  async checkNow(): Promise<void> {
    if (this.stopped) return;
    if (this.next !== null) this.deps.timers.clearTimeout(this.next);
    this.next = null;
    const generation = ++this.generation;
    const ok = await this.deps.check().catch(() => false);
    if (this.stopped || generation !== this.generation) return;
    this.mark(ok);
    this.next = this.deps.timers.setTimeout(() => void this.checkNow(), ok ? 8000 : 3000);
  }

  offline(): void {
    this.mark(false);
  }

  stop(): void {
    this.stopped = true;
    if (this.next !== null) this.deps.timers.clearTimeout(this.next);
    if (this.recoveredTimer !== null) this.deps.timers.clearTimeout(this.recoveredTimer);
  }
}

/** One `health/live` probe: a success status within 4 s, never from a cache. */
export async function probeLive(url: string): Promise<boolean> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), 4000);
  try {
    const response = await fetch(url, { cache: "no-store", signal: controller.signal });
    return response.ok;
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}
