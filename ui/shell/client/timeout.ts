/** The text every timed request fails with when its time runs out. */
export const TIMEOUT_TEXT = "Tiempo de espera agotado. Verifica tu conexión.";

export type TimedInit = RequestInit & { timeout?: number };

/**
 * `fetch` with a time-out (default 10 s) that fails with TIMEOUT_TEXT. A caller that brings its own
 * abort signal owns cancellation, so no timer is added then; other errors pass through unchanged.
 */
export async function fetchWithTimeout(url: string, init: TimedInit = {}): Promise<Response> {
  const { timeout = 10_000, ...rest } = init;
  if (rest.signal) return fetch(url, rest);
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, timeout);
  try {
    return await fetch(url, { ...rest, signal: controller.signal });
  } catch (error) {
    if (timedOut) throw new Error(TIMEOUT_TEXT);
    throw error;
  } finally {
    clearTimeout(timer);
  }
}
