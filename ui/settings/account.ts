// Deleting the account: what the dialog accepts, how it reads the box's refusal, and what this
// computer forgets once the box has deleted it.
import {
  apiFetch,
  boxExchange,
  clearSession,
  clearTrustToken,
  type Profile,
  type Fetcher,
} from "../shell/client";
import { clearStoragesExcept } from "../platform";

/** The box addresses survive a deletion, so the next start still finds the same box. */
export const KEPT_AFTER_DELETION = ["_mesh_base", "_lan_base"] as const;

export const NO_ANSWER_TEXT =
  "No se pudo conectar con el servidor. Verifica que el servicio este activo.";
export const UNEXPECTED_TEXT = "Error inesperado al eliminar la cuenta";

/** The profile's own name typed back, ignoring case and the spaces around it. */
export function nameConfirmed(typed: string, name: string): boolean {
  return typed.trim().toLocaleLowerCase("es") === name.trim().toLocaleLowerCase("es");
}

/** An administrator confirms with a password of at least 8 characters, anyone else a PIN of 4. */
export function credentialValid(isAdmin: boolean, credential: string): boolean {
  return credential.length >= (isAdmin ? 8 : 4);
}

/** The deletion's view of the profile's role: only "user" is not an administrator. */
export const deletesAsAdmin = (profile: Pick<Profile, "role"> | null) => profile?.role !== "user";

export const CODE_MAX_LENGTH = 16;

/** A typed code without its spaces, upper-cased: "ab12 cd34" becomes "AB12CD34". */
export function normaliseCode(code: string): string {
  return code.replace(/\s+/g, "").toUpperCase();
}

/** Six digits from the app, or a backup code of 4 letters or digits, an optional dash and 4 more. */
export function codeValid(code: string): boolean {
  if (code.length > CODE_MAX_LENGTH) return false;
  const typed = normaliseCode(code);
  return /^\d{6}$/.test(typed) || /^[A-Z0-9]{4}-?[A-Z0-9]{4}$/.test(typed);
}

/** The refusal's text: the detail, a list's messages joined, else the status. */
export function refusalText(body: unknown, status: number): string {
  const value =
    body && typeof body === "object" ? (body as { detail?: unknown }).detail : undefined;
  if (typeof value === "string" && value.trim() !== "") return value;
  if (Array.isArray(value)) {
    const messages = value
      .map((item) => (item && typeof item === "object" ? (item as { msg?: unknown }).msg : item))
      .filter((msg): msg is string => typeof msg === "string" && msg !== "");
    if (messages.length > 0) return messages.join(" · ");
  }
  return `Error del servidor (${status})`;
}

/** True when a refusal says the second factor is missing: the dialog then asks for it. */
export function asksForSecondFactor(text: string): boolean {
  return /2fa/i.test(text) || /requerido/i.test(text);
}

export interface DeletionRequest {
  confirmName: string;
  credential: string;
  /** Sent only when the dialog asks for a code and one was typed. */
  code?: string;
}

export type DeletionResult =
  { type: "deleted" } | { type: "refused"; text: string; status: number } | { type: "unreachable" };

/** Asks the box to delete the account; refusals and a missing answer come back as values. */
export async function requestDeletion(
  { confirmName, credential, code }: DeletionRequest,
  request: Fetcher = apiFetch,
): Promise<DeletionResult> {
  const body: Record<string, string> = { confirm_name: confirmName.trim(), credential };
  if (code !== undefined && code !== "") body.totp_code = normaliseCode(code);
  // The account is gone once the box says so, whatever words come with it.
  const reply = await boxExchange("auth/account/delete", { body, request, answer: "text" });
  if (reply.ok) return { type: "deleted" };
  if (reply.kind !== "refused") return { type: "unreachable" };
  return { type: "refused", text: refusalText(reply.body, reply.status), status: reply.status };
}

/**
 * What a deleted account leaves on this computer: nothing of the session (the host's credential
 * included) or the trusted-device token, and of both web storages only the box addresses, so the
 * next sign-in is a new device on the same box.
 */
export async function forgetThisComputer(): Promise<void> {
  await clearSession();
  clearTrustToken();
  clearStoragesExcept(KEPT_AFTER_DELETION);
}
