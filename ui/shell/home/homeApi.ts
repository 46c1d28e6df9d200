// The home screens' box calls: the system metrics, the identity learning's progress and the
// synthesis of the first greeting. Answers come back as `unknown` for the screens' readers;
// failures are values, never thrown. The greeting is audio, so it is read as bytes, not JSON.
import { apiFetch, apiUrl, boxExchange, type Fetcher } from "../client";

export type { Fetcher };

export const METRICS_PATH = "system/metrics";
export const DEEP_PROGRESS_PATH = "onboarding/identity/deep-progress";
export const SYNTHESIZE_PATH = "voice/synthesize";

/** A read that worked (with its body) or failed; `status` 0 when the box was not reached. */
export type Read<T> = { ok: true; value: T } | { ok: false; status: number };

export interface HomeApi {
  metrics(): Promise<Read<unknown>>;
  deepProgress(): Promise<Read<unknown>>;
  /** The speech of `text` as Base64 audio. */
  synthesize(text: string): Promise<Read<string>>;
}

/** Base64 of binary data, in slices so a long clip never overflows the argument list. */
export function base64Of(bytes: Uint8Array): string {
  let text = "";
  for (let at = 0; at < bytes.length; at += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(text);
}

export function createHomeApi(request: Fetcher = apiFetch): HomeApi {
  const readJson = async (path: string): Promise<Read<unknown>> => {
    const reply = await boxExchange(path, { request });
    if (reply.ok) return { ok: true, value: reply.value };
    // An answer that is not JSON tells as little as no answer at all.
    return { ok: false, status: reply.kind === "refused" ? reply.status : 0 };
  };
  return {
    metrics: () => readJson(METRICS_PATH),
    deepProgress: () => readJson(DEEP_PROGRESS_PATH),
    async synthesize(text) {
      const form = new FormData();
      form.append("text", text);
      form.append("lang", "es");
      try {
        const response = await request(apiUrl(SYNTHESIZE_PATH), { method: "POST", body: form });
        if (!response.ok) return { ok: false, status: response.status };
        const bytes = new Uint8Array(await response.arrayBuffer());
        if (bytes.length === 0) return { ok: false, status: response.status };
        return { ok: true, value: base64Of(bytes) };
      } catch {
        return { ok: false, status: 0 };
      }
    },
  };
}

export const HOME_API = createHomeApi();
