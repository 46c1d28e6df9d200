// What the secret fields of the login pages keep of what is typed or pasted. The fields carry no
// maxLength of their own: the browser would cut a pasted "123 456" to "123 45" before these
// filters could drop the space.

/** A PIN or a six-digit code: digits only, at most six. */
export const digitsOnly = (text: string, max = 6) => text.replace(/\D/g, "").slice(0, max);

/**
 * A second-factor code typed as text: upper case, only 0-9, A-Z and "-", at most 12. Backup codes
 * use the whole alphabet, so the field never drops a letter of a valid one.
 */
export const codeInput = (text: string) =>
  text
    .toUpperCase()
    .replace(/[^0-9A-Z-]/g, "")
    .slice(0, 12);

/** A backup code is worth sending once it holds at least eight letters and digits. */
export const backupCodeReady = (code: string) => code.trim().replace(/[^0-9A-Z]/gi, "").length >= 8;

/** A second-factor refusal that means the first step has to be done again. */
export const secondFactorExpired = (message: string) =>
  /expirad|inicia sesión|vuelve a iniciar/i.test(message);

/** The second factor a sign-in answer asks for, or null when it signed in at once. */
export function secondFactorOf(
  reply: unknown,
): { token: string; profileName: string | null } | null {
  if (!reply || typeof reply !== "object") return null;
  const answer = reply as Record<string, unknown>;
  if (answer.requires_2fa !== true) return null;
  return {
    token: typeof answer.totp_token === "string" ? answer.totp_token : "",
    profileName:
      typeof answer.profile_name === "string" && answer.profile_name.trim()
        ? answer.profile_name
        : null,
  };
}

/** The text a failed call was thrown with, or "" when it carries none. */
export function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : "";
}
