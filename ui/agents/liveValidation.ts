// Live validation: the spec goes to the box 500 ms after the last edit. Only the answer for the
// latest spec counts; an answer that comes back after a newer edit is dropped, so a slow reply
// can neither block nor unblock saving by mistake.
import { AgentsApiError } from "./api";
import type { ReplyIssue } from "./errors";
import type { AgentSpec, SpecIssue } from "./spec";

export const VALIDATE_DELAY_MS = 500;

export type ValidationOutcome =
  | { type: "clean"; warnings: SpecIssue[] }
  | { type: "issues"; issues: SpecIssue[] }
  | { type: "failed"; message: string };

export interface ValidationTimers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface LiveValidatorDeps {
  validate(spec: AgentSpec): Promise<ReplyIssue[]>;
  onOutcome(outcome: ValidationOutcome): void;
  timers?: ValidationTimers;
}

const as =
  (severity: SpecIssue["severity"]) =>
  (issue: ReplyIssue): SpecIssue => ({
    ...issue,
    severity,
  });

export function createLiveValidator({ validate, onOutcome, timers }: LiveValidatorDeps) {
  const clock: ValidationTimers = timers ?? {
    setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
    clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  };
  let generation = 0;
  let pending: unknown = null;
  let stopped = false;

  async function send(spec: AgentSpec, mine: number) {
    let outcome: ValidationOutcome;
    try {
      outcome = { type: "clean", warnings: (await validate(spec)).map(as("warn")) };
    } catch (error) {
      if (error instanceof AgentsApiError && error.status === 422)
        outcome = { type: "issues", issues: error.issues.map(as("error")) };
      else
        outcome = {
          type: "failed",
          message: error instanceof Error ? error.message : String(error),
        };
    }
    if (mine === generation && !stopped) onOutcome(outcome);
  }

  return {
    /** Called after each edit with the spec as it now stands. */
    edited(spec: AgentSpec) {
      generation += 1;
      const mine = generation;
      if (pending !== null) clock.clearTimeout(pending);
      pending = clock.setTimeout(() => {
        pending = null;
        void send(spec, mine);
      }, VALIDATE_DELAY_MS);
    },
    stop() {
      stopped = true;
      if (pending !== null) clock.clearTimeout(pending);
      pending = null;
    },
  };
}

export type LiveValidator = ReturnType<typeof createLiveValidator>;
