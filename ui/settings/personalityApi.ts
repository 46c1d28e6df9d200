// The personality's calls: the whole record and its save, the box's presets (public), the serious
// mode's switch, and the account's voice for the v3 samples. All go through the box exchange.
import { apiFetch, boxExchange, type BoxReply, type Fetcher } from "../shell/client";
import { readTonePresets, type TonePreset } from "./personality";

const PERSONALITY = "settings/personality";

/** The personality record as the box keeps it; the design reads the fields it shows. */
export const loadPersonality = (request: Fetcher = apiFetch): Promise<BoxReply> =>
  boxExchange(PERSONALITY, { request });

/** Saves the whole record; a success may answer the record as the box stored it. */
export const savePersonality = (fields: object, request: Fetcher = apiFetch): Promise<BoxReply> =>
  boxExchange(PERSONALITY, { method: "PUT", body: fields, request });

/** The box's presets, or the built-in ones when it offers none or answers something else. */
export async function loadTonePresets(request: Fetcher = fetch): Promise<readonly TonePreset[]> {
  const reply = await boxExchange("settings/personality/presets", {
    request,
    init: { cache: "no-store" },
  });
  return readTonePresets(reply.ok ? reply.value : null);
}

/** Switches the serious mode; resolves false on any failure. */
export async function setSerious(serious: boolean, request: Fetcher = apiFetch): Promise<boolean> {
  const reply = await boxExchange(PERSONALITY, {
    method: "PUT",
    body: { serious },
    request,
    answer: "text",
  });
  return reply.ok;
}

export interface AccountVoice {
  voiceId: string;
  engine: string;
}

export async function readAccountVoice(request: Fetcher = apiFetch): Promise<AccountVoice | null> {
  const reply = await boxExchange("settings/voice", { request });
  if (!reply.ok) return null;
  const body = reply.value as { voice_id?: unknown; tts_engine?: unknown } | null;
  const voiceId = body?.voice_id;
  const engine = body?.tts_engine;
  return typeof voiceId === "string" && voiceId !== ""
    ? { voiceId, engine: typeof engine === "string" ? engine : "" }
    : null;
}
