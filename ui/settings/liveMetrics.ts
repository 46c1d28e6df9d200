// The metrics page's live reads: one loop for the whole page module, reading every second while a
// page is mounted and the document is visible, never two reads at a time, into the one minute of
// samples every mount shares (so a remount shows the last minute at once).
import { boxExchange } from "../shell/client";
import {
  EMPTY_LIVE,
  LIVE_STEP_MS,
  readMetrics,
  withMiss,
  withReading,
  type LiveState,
  type MetricReading,
} from "./metrics";

export interface LiveMetricsDeps {
  /** One reading at `now`, or null for a miss (no answer, a failure, or not a reading). */
  read(now: number): Promise<MetricReading | null>;
  now(): number;
  visible(): boolean;
  setInterval(callback: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export async function readLiveMetrics(now: number): Promise<MetricReading | null> {
  const reply = await boxExchange("system/metrics", { init: { cache: "no-store" } });
  return reply.ok ? readMetrics(reply.value, now) : null;
}

export class LiveMetrics {
  private state: LiveState = EMPTY_LIVE;
  private readonly listeners = new Set<() => void>();
  private mounts = 0;
  private timer: unknown = null;
  private reading = false;

  constructor(private readonly deps: LiveMetricsDeps) {}

  getState = (): LiveState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** A page mounted: reads start (at once) with the first; returns its unmount. */
  attach(): () => void {
    this.mounts += 1;
    if (this.mounts === 1) {
      this.timer = this.deps.setInterval(() => this.tick(), LIVE_STEP_MS);
      this.tick();
    }
    let attached = true;
    return () => {
      if (!attached) return;
      attached = false;
      this.mounts -= 1;
      if (this.mounts === 0 && this.timer !== null) {
        this.deps.clearInterval(this.timer);
        this.timer = null;
      }
    };
  }

  /** One step: skipped while hidden or while the last read has not come back. */
  tick(): void {
    if (this.reading || !this.deps.visible()) return;
    this.reading = true;
    const at = this.deps.now();
    this.deps.read(at).then(
      (reading) => this.settle(reading),
      () => this.settle(null),
    );
  }

  private settle(reading: MetricReading | null) {
    this.reading = false;
    this.state = reading ? withReading(this.state, reading) : withMiss(this.state);
    for (const listener of this.listeners) listener();
  }
}

/** The page module's one loop. */
export const pageLiveMetrics = new LiveMetrics({
  read: readLiveMetrics,
  now: () => Date.now(),
  visible: () => document.visibilityState !== "hidden",
  setInterval: (callback, ms) => window.setInterval(callback, ms),
  clearInterval: (handle) => window.clearInterval(handle as number),
});
