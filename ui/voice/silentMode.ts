// The box's silent mode as this page mirrors it. The box owns the state; between its answers the
// page counts a timed silence down by itself and trusts its own zero until the next answer.

export interface SilentModeState {
  engaged: boolean;
  /** When a timed silence ends (the box's time text), or null. */
  until: string | null;
  seconds_left: number;
}

/** How long a silence lasts, as the screens offer it. */
export type SilenceDuration = "5min" | "30min" | "1h" | "until_off";

export const SILENCE_DURATIONS: readonly SilenceDuration[] = ["5min", "30min", "1h", "until_off"];

export const SILENT_OFF: SilentModeState = { engaged: false, until: null, seconds_left: 0 };

export const SILENT_POLL_MS = 30_000;
export const SILENT_TICK_MS = 1_000;

/** The box's answer as a state; an answer of another shape leaves the last state standing. */
export function readSilentState(body: unknown, last: SilentModeState): SilentModeState {
  if (!body || typeof body !== "object") return last;
  const { engaged, until, seconds_left: secondsLeft } = body as Record<string, unknown>;
  if (typeof engaged !== "boolean" || typeof secondsLeft !== "number" || !isFinite(secondsLeft)) {
    return last;
  }
  return {
    engaged,
    until: typeof until === "string" && until !== "" ? until : null,
    seconds_left: Math.max(0, Math.floor(secondsLeft)),
  };
}

/** True while there is something to count down: a silence with an end. */
export const isCountingDown = (state: SilentModeState) => state.engaged && state.until !== null;

/** One second of the local countdown; at zero the silence is over without asking the box. */
export function tickSilentState(state: SilentModeState): SilentModeState {
  if (!isCountingDown(state)) return state;
  const left = state.seconds_left - 1;
  return left > 0 ? { ...state, seconds_left: left } : SILENT_OFF;
}
