import { errorMessage } from "./inputs";

export const OFFLINE_TEXT = "Sin conexión con tu caja. Revisa tu red y vuelve a intentarlo.";
export const LOGIN_FALLBACK_TEXT = "No se pudo entrar. Vuelve a intentarlo.";

// Each engine words a lost connection its own way ("Failed to fetch", "NetworkError…", WebKit's
// "Load failed"), and `fetch` rejects with a TypeError for every one of them.
const OFFLINE_WORDS = /failed to fetch|network|abort|timeout|tiempo/i;

/** The v3 login page's text for a failed sign-in. */
export function loginErrorText(error: unknown): string {
  const message = errorMessage(error);
  const name = error instanceof Error ? error.name : "";
  if (name === "TypeError" || name === "AbortError" || OFFLINE_WORDS.test(message)) {
    return OFFLINE_TEXT;
  }
  return message.trim() ? message : LOGIN_FALLBACK_TEXT;
}
