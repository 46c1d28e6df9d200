import type { V3Field } from "./types";

export const FAILURE_TEXT = "No se pudo";

/** True while some field holds nothing but spaces: the action cannot run yet. */
export function anyFieldEmpty(campos: readonly V3Field[], values: Record<string, string>): boolean {
  return campos.some((campo) => (values[campo.k] ?? "").trim() === "");
}

/** What the card shows for a failed action: the error's own message, else a plain Spanish text. */
export function failureText(error: unknown): string {
  if (error instanceof Error && error.message.trim() !== "") return error.message;
  return FAILURE_TEXT;
}
