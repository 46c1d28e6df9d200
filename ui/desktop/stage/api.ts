// The stage host's box calls: view tokens for the files it shows and the timing samples.
import { apiFetch, apiUrl } from "../../shell/client";
import type { StageMetric } from "./view";

/** A request under the API root, as `apiFetch(apiUrl(path))` makes it. */
export type StageRequest = (path: string, init?: RequestInit) => Promise<Response>;

export interface StageApi {
  /** The view token of one file and the rel_path the box knows it by; throws the failure text. */
  viewToken(relPath: string): Promise<{ token: string; relPath: string }>;
  /** Tokens by rel_path for up to 30 files; a path the box left out has none. */
  viewTokens(relPaths: string[]): Promise<Record<string, unknown>>;
  /** Best effort: a refused sample changes nothing. */
  stageEvent(metric: StageMetric): Promise<void>;
}

const JSON_HEADERS = { "Content-Type": "application/json" };

async function jsonOf(response: Response): Promise<Record<string, unknown>> {
  if (!response.ok) throw new Error(`error ${response.status}`);
  const body: unknown = await response.json().catch(() => null);
  if (typeof body !== "object" || body === null || Array.isArray(body)) {
    throw new Error("respuesta inválida");
  }
  return body as Record<string, unknown>;
}

export function createStageApi(
  request: StageRequest = (path, init) => apiFetch(apiUrl(path), init),
): StageApi {
  return {
    async viewToken(relPath) {
      const query = new URLSearchParams({ rel_path: relPath });
      const body = await jsonOf(await request(`cloud/file/view-token?${query}`));
      const token = typeof body.token === "string" ? body.token : "";
      if (!token) throw new Error("la respuesta no trae token");
      const answered = typeof body.rel_path === "string" && body.rel_path ? body.rel_path : relPath;
      return { token, relPath: answered };
    },
    async viewTokens(relPaths) {
      const body = await jsonOf(
        await request("cloud/file/view-tokens", {
          method: "POST",
          headers: JSON_HEADERS,
          body: JSON.stringify({ rel_paths: relPaths }),
        }),
      );
      const tokens = body.tokens;
      return typeof tokens === "object" && tokens !== null && !Array.isArray(tokens)
        ? (tokens as Record<string, unknown>)
        : {};
    },
    async stageEvent(metric) {
      await request("desktop/stage-event", {
        method: "POST",
        headers: JSON_HEADERS,
        body: JSON.stringify(metric),
      }).catch(() => undefined);
    },
  };
}
