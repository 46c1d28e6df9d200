// Timers that fire only when the test says so, for code that takes its timers as a parameter
// while it talks to the fake box over real sockets (global fake timers would stall those).
export interface PendingTimer {
  ms: number;
  callback: () => void;
}

export function manualTimers() {
  const pending = new Set<PendingTimer>();
  return {
    setTimeout(callback: () => void, ms: number): unknown {
      const timer = { ms, callback };
      pending.add(timer);
      return timer;
    },
    clearTimeout(handle: unknown) {
      pending.delete(handle as PendingTimer);
    },
    /** Delays of the timers still waiting, in the order they were set. */
    delays: () => [...pending].map((t) => t.ms),
    /** Runs every waiting timer of this delay once. */
    fire(ms: number) {
      const due = [...pending].filter((t) => t.ms === ms);
      if (due.length === 0)
        throw new Error(`no timer of ${ms} ms (waiting: ${[...pending].map((t) => t.ms)})`);
      for (const timer of due) {
        pending.delete(timer);
        timer.callback();
      }
    },
  };
}
