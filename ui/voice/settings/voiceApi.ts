// The box's calls of the voice settings: the account's setting, an engine's voices, Qwen3-TTS's
// state with its download and removal, and voice cloning. The classic panel sends them through
// `apiFetch`, the v3 page through `v3Request`; both read the answers with the same parsers.
import { apiFetch, boxExchange, detailText, type Fetcher } from "../../shell/client";
import { UNREACHABLE_TEXT, V3RequestError, v3Request } from "../../shell/v3kit";
import type { TtsEngine, TtsVoice, VoiceGender } from "../voiceCatalogue";
import {
  readQwen3,
  readVoices,
  readVoiceSetting,
  type Qwen3State,
  type VoiceSetting,
} from "./voiceSettings";

/** A refusal keeps the box's words, or null when it gave none (the screen has its own). */
export type VoiceReply<T> =
  { ok: true; value: T } | { ok: false; status: number; message: string | null };

export interface SendInit {
  method: "GET" | "POST" | "PUT";
  json?: unknown;
  form?: FormData;
}

export type Send = (path: string, init: SendInit) => Promise<VoiceReply<unknown>>;

export interface CloneFields {
  name: string;
  gender: VoiceGender;
  words: string;
  audio: File;
}

export interface VoiceSettingsApi {
  readSetting(): Promise<VoiceReply<VoiceSetting>>;
  /** The saved setting: the box's answer, or what was sent when the answer tells none. */
  saveSetting(body: Record<string, unknown>): Promise<VoiceReply<VoiceSetting>>;
  /** An engine's voices; none when the box cannot list them. */
  voices(engine: TtsEngine): Promise<TtsVoice[]>;
  qwen3(): Promise<VoiceReply<Qwen3State>>;
  startQwen3(action: "install" | "uninstall"): Promise<VoiceReply<unknown>>;
  /** The cloned voice's name as the box gave it. */
  clone(fields: CloneFields): Promise<VoiceReply<string>>;
}

/** Sends through `apiFetch` (or the given fetcher); an unreachable box is status 0. */
export function fetchSend(request: Fetcher = apiFetch): Send {
  return async (path, { method, json, form }) => {
    const reply = await boxExchange(path, { method, body: json, form, request });
    if (reply.ok) return { ok: true, value: reply.value };
    // An answer that is not JSON reaches the readers as none; each says what that means.
    if (reply.kind === "unreadable") return { ok: true, value: null };
    if (reply.kind === "refused") {
      return { ok: false, status: reply.status, message: detailText(reply.body) };
    }
    return { ok: false, status: 0, message: null };
  };
}

// A refusal's text for the v3 page: the box's detail, its message when the detail is an object.
const v3Refusal = (body: unknown, status: number) => detailText(body) ?? `Error ${status}`;

/** Sends through `v3Request`, so a refusal always carries a text the page can show. */
export const v3Send: Send = async (path, { method, json, form }) => {
  // The v3 request function speaks JSON only; the one multipart call goes the classic way.
  if (form) return fetchSend()(path, { method, form });
  try {
    const value = await v3Request(path, { metodo: method, body: json, errorText: v3Refusal });
    return { ok: true, value };
  } catch (error) {
    if (error instanceof V3RequestError) {
      return { ok: false, status: error.status, message: error.message };
    }
    return { ok: false, status: 0, message: UNREACHABLE_TEXT };
  }
};

const unreadable = { ok: false, status: 200, message: null } as const;

export function createVoiceSettingsApi(send: Send = fetchSend()): VoiceSettingsApi {
  return {
    async readSetting() {
      const reply = await send("settings/voice", { method: "GET" });
      if (!reply.ok) return reply;
      const setting = readVoiceSetting(reply.value);
      return setting ? { ok: true, value: setting } : unreadable;
    },
    async saveSetting(body) {
      const reply = await send("settings/voice", { method: "PUT", json: body });
      if (!reply.ok) return reply;
      const setting = readVoiceSetting(reply.value) ?? readVoiceSetting(body);
      return setting
        ? { ok: true, value: { ...setting, record: { ...body, ...setting.record } } }
        : unreadable;
    },
    async voices(engine) {
      const query = new URLSearchParams({ engine });
      const reply = await send(`voice/voices?${query}`, { method: "GET" });
      return reply.ok ? readVoices(reply.value) : [];
    },
    async qwen3() {
      const reply = await send("voice/engines", { method: "GET" });
      return reply.ok ? { ok: true, value: readQwen3(reply.value) } : reply;
    },
    startQwen3(action) {
      return send(`voice/engines/qwen3/${action}`, { method: "POST" });
    },
    async clone({ name, gender, words, audio }) {
      const form = new FormData();
      form.set("name", name.trim());
      form.set("gender", gender);
      form.set("ref_text", words.trim());
      // The file goes under its own name; a second name given here would wrap it in a new file.
      form.append("audio", audio);
      const reply = await send("voice/clones", { method: "POST", form });
      if (!reply.ok) return reply;
      const answered = (reply.value as { name?: unknown } | null)?.name;
      return { ok: true, value: typeof answered === "string" && answered ? answered : name.trim() };
    },
  };
}
