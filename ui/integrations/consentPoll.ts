// Waiting for Google's consent: one check every 2 s for 5 minutes, one wait at a time per page.
import type { FlowTimers } from "./linkFlow";

export const CONSENT_POLL_MS = 2_000;
export const CONSENT_LIMIT_MS = 5 * 60_000;

export type ConsentCheck = "done" | "wait";

export interface ConsentPollDeps {
  /** One look at the box; a failure counts as "wait". */
  check(): Promise<ConsentCheck>;
  onDone(): void;
  onTimeout(): void;
  timers: FlowTimers;
  now(): number;
}

/** Starts waiting; the answer stops it (leaving the page, or a new consent). */
export function pollConsent(deps: ConsentPollDeps): () => void {
  const until = deps.now() + CONSENT_LIMIT_MS;
  let stopped = false;
  let timer: unknown = null;
  const schedule = () => {
    timer = deps.timers.setTimeout(() => {
      timer = null;
      void round();
    }, CONSENT_POLL_MS);
  };
  const round = async () => {
    if (stopped) return;
    let result: ConsentCheck = "wait";
    try {
      result = await deps.check();
    } catch {
      result = "wait";
    }
    if (stopped) return;
    if (result === "done") {
      stopped = true;
      deps.onDone();
      return;
    }
    if (deps.now() >= until) {
      stopped = true;
      deps.onTimeout();
      return;
    }
    schedule();
  };
  schedule();
  return () => {
    stopped = true;
    if (timer !== null) deps.timers.clearTimeout(timer);
  };
}
