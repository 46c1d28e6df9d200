// The two box calls of the v3 section "Tu caja": how fast the box answers, and its version.
import { apiFetch, apiUrl, boxExchange, type Fetcher } from "../../shell/client";

export type Request = Fetcher;

/**
 * The whole milliseconds the box took to answer health/live, or null when it did not. Timed to the
 * answer's head, so it asks with the request function itself and never reads the body.
 */
export async function pingBox(request: Request = apiFetch): Promise<number | null> {
  const started = performance.now();
  try {
    const response = await request(apiUrl("health/live"), { cache: "no-store" });
    return response.ok ? Math.round(performance.now() - started) : null;
  } catch {
    return null;
  }
}

/** The box's `current_version` from its updater's status, or null when it gives none. */
export async function readBoxVersion(request: Request = apiFetch): Promise<string | null> {
  const reply = await boxExchange("system/update/status", { request });
  const body = reply.ok ? reply.value : null;
  if (!body || typeof body !== "object") return null;
  const version = (body as { current_version?: unknown }).current_version;
  return typeof version === "string" && version !== "" ? version : null;
}
