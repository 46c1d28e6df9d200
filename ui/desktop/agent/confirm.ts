// Asking the user before a command runs: one question at a time, answered by whichever dialog is
// mounted, and given up after the time-out so the box is never left waiting on an absent user.
import type { ActionCommand } from "./catalog";

export const CONFIRM_TIMEOUT_MS = 30_000;

export type ConfirmationOutcome =
  "approved" | "always" | "declined" | "expired" | "busy" | "unavailable";

export interface ConfirmContext {
  /** When the question is given up, in ms since the epoch. */
  expiresAt: number;
  /** Aborted when the time runs out: the dialog closes itself. */
  signal: AbortSignal;
}

/** A mounted dialog: true lets the command run, "always" also remembers it, false refuses. */
export type ConfirmHandler = (
  command: ActionCommand,
  context: ConfirmContext,
) => Promise<boolean | "always">;

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface ConfirmDeps {
  now(): number;
  timers: Timers;
}

export class Confirmations {
  private handler: ConfirmHandler | null = null;
  private open = false;

  constructor(private readonly deps: ConfirmDeps) {}

  /** Mounts a dialog (or, with null, removes it). */
  setHandler(handler: ConfirmHandler | null): void {
    this.handler = handler;
  }

  async request(
    command: ActionCommand,
    options: { timeoutMs?: number } = {},
  ): Promise<ConfirmationOutcome> {
    const handler = this.handler;
    if (!handler) return "unavailable";
    if (this.open) return "busy";
    this.open = true;
    const timeoutMs = options.timeoutMs ?? CONFIRM_TIMEOUT_MS;
    const controller = new AbortController();
    let timer: unknown = null;
    const expired = new Promise<ConfirmationOutcome>((resolve) => {
      timer = this.deps.timers.setTimeout(() => {
        controller.abort();
        resolve("expired");
      }, timeoutMs);
    });
    const context = { expiresAt: this.deps.now() + timeoutMs, signal: controller.signal };
    // A handler that throws, at once or later, is a refusal: nothing runs on a broken dialog.
    const answered = new Promise<boolean | "always">((resolve) =>
      resolve(handler(command, context)),
    ).then(
      (answer): ConfirmationOutcome =>
        answer === "always" ? "always" : answer ? "approved" : "declined",
      (): ConfirmationOutcome => "declined",
    );
    try {
      return await Promise.race([answered, expired]);
    } finally {
      this.deps.timers.clearTimeout(timer);
      this.open = false;
    }
  }
}
