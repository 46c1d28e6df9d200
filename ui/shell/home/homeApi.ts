// The home screens' box calls: the system metrics, the identity learning's progress and the
// synthesis of the first greeting. Answers come back as `unknown` for the screens' readers;
// failures are values, never thrown. The greeting is audio, so it is read as bytes, not JSON.
import { apiFetch, apiUrl, boxExchange, type BoxReply, type Fetcher } from "../client";

export type { Fetcher };

export const METRICS_PATH = "system/metrics";
export const DEEP_PROGRESS_PATH = "onboarding/identity/deep-progress";
export const SYNTHESIZE_PATH = "voice/synthesize";

export interface HomeApi {
  metrics(): Promise<BoxReply>;
  deepProgress(): Promise<BoxReply>;
  /** The speech of `text` as Base64 audio; an empty clip fails as an unreadable answer. */
  synthesize(text: string): Promise<BoxReply<string>>;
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
  return {
    metrics: () => boxExchange(METRICS_PATH, { request }),
    deepProgress: () => boxExchange(DEEP_PROGRESS_PATH, { request }),
    async synthesize(text) {
      const form = new FormData();
      form.append("text", text);
      form.append("lang", "es");
      try {
        const response = await request(apiUrl(SYNTHESIZE_PATH), { method: "POST", body: form });
        const { status } = response;
        if (!response.ok) return { ok: false, kind: "refused", status, body: null, raw: "" };
        const bytes = new Uint8Array(await response.arrayBuffer());
        if (bytes.length === 0) return { ok: false, kind: "unreadable", status, raw: "" };
        return { ok: true, status, value: base64Of(bytes) };
      } catch {
        return { ok: false, kind: "unreachable", status: 0 };
      }
    },
  };
}

export const HOME_API = createHomeApi();
