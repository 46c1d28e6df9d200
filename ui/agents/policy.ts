// The policy editor's checks: what a typed approval timeout becomes.
export const TIMEOUT_NOT_POSITIVE = "Debe ser un número de horas mayor que 0 (vacío = 72).";
export const TIMEOUT_TOO_LONG = "Máximo 720 horas (30 días).";

export type TimeoutResult =
  { type: "ok"; value: number | undefined } | { type: "error"; error: string };

/** An empty text removes the key (the box's 72 h apply); else a number above 0, at most 720. */
export function readApprovalTimeout(text: string): TimeoutResult {
  if (text.trim() === "") return { type: "ok", value: undefined };
  const hours = Number(text);
  if (!Number.isFinite(hours) || hours <= 0) return { type: "error", error: TIMEOUT_NOT_POSITIVE };
  if (hours > 720) return { type: "error", error: TIMEOUT_TOO_LONG };
  return { type: "ok", value: hours };
}
