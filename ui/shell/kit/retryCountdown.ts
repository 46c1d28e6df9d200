// The wait between two tries while the box is away: a number shown from 8 down to 1, one a second,
// and a try each time it runs out, after which it counts from 8 again.

/** The seconds between two tries, and the first number shown. */
export const RETRY_FROM = 8;
/** How long the note that the connection is back stays. */
export const BACK_MS = 2_600;

export interface CountdownTimers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

/**
 * One chain of timers for the whole wait, so each second is counted whatever the page renders.
 * `onSecond` gets the number to show and whether a try is due now.
 */
export class RetryCountdown {
  private left = RETRY_FROM;
  private timer: unknown = null;
  private running = false;

  constructor(
    private readonly timers: CountdownTimers,
    private readonly onSecond: (left: number, due: boolean) => void,
  ) {}

  /** Counts from the start, also when it was already counting. */
  start(): void {
    this.stop();
    this.running = true;
    this.left = RETRY_FROM;
    this.schedule();
  }

  stop(): void {
    this.running = false;
    if (this.timer !== null) this.timers.clearTimeout(this.timer);
    this.timer = null;
  }

  private schedule(): void {
    if (!this.running) return;
    this.timer = this.timers.setTimeout(() => {
      this.timer = null;
      const due = this.left <= 1;
      this.left = due ? RETRY_FROM : this.left - 1;
      this.onSecond(this.left, due);
      this.schedule();
    }, 1_000);
  }
}
