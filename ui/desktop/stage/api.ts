// The stage host's box calls: view tokens for the files it shows and the timing samples.
import { apiFetch, boxExchange, type BoxCall, type Fetcher } from "../../shell/client";
import type { StageMetric } from "./view";

export interface StageApi {
  /** The view token of one file and the rel_path the box knows it by; throws the failure text. */
  viewToken(relPath: string): Promise<{ token: string; relPath: string }>;
  /** Tokens by rel_path for up to 30 files; a path the box left out has none. */
  viewTokens(relPaths: string[]): Promise<Record<string, unknown>>;
  /** Best effort: a refused sample changes nothing. */
  stageEvent(metric: StageMetric): Promise<void>;
}

// The failure's text goes into the stage's timing sample, for whoever reads the box's logs.
async function objectAnswer(
  path: string,
  call: BoxCall,
  request: Fetcher,
): Promise<Record<string, unknown>> {
  const reply = await boxExchange(path, { ...call, request });
  if (!reply.ok) {
    if (reply.kind === "refused") throw new Error(`error ${reply.status}`);
    throw new Error(reply.kind === "unreadable" ? "respuesta inválida" : "sin respuesta");
  }
  const body = reply.value;
  if (typeof body !== "object" || body === null || Array.isArray(body)) {
    throw new Error("respuesta inválida");
  }
  return body as Record<string, unknown>;
}

export function createStageApi(request: Fetcher = apiFetch): StageApi {
  return {
    async viewToken(relPath) {
      const query = new URLSearchParams({ rel_path: relPath });
      const body = await objectAnswer(`cloud/file/view-token?${query}`, {}, request);
      const token = typeof body.token === "string" ? body.token : "";
      if (!token) throw new Error("la respuesta no trae token");
      const answered = typeof body.rel_path === "string" && body.rel_path ? body.rel_path : relPath;
      return { token, relPath: answered };
    },
    async viewTokens(relPaths) {
      const body = await objectAnswer(
        "cloud/file/view-tokens",
        { body: { rel_paths: relPaths } },
        request,
      );
      const tokens = body.tokens;
      return typeof tokens === "object" && tokens !== null && !Array.isArray(tokens)
        ? (tokens as Record<string, unknown>)
        : {};
    },
    async stageEvent(metric) {
      await boxExchange("desktop/stage-event", { body: metric, request, answer: "text" });
    },
  };
}
