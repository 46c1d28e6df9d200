// The personality's own calls besides the whole record: the box's presets (public), the serious
// mode's switch, and the account's voice for the v3 samples.
import { apiFetch, apiUrl, type Fetcher } from "../shell/client";
import { readTonePresets, type TonePreset } from "./personality";

/** The box's presets, or the built-in ones when it offers none or answers something else. */
export async function loadTonePresets(request: Fetcher = fetch): Promise<readonly TonePreset[]> {
  try {
    const response = await request(apiUrl("settings/personality/presets"), { cache: "no-store" });
    return readTonePresets(response.ok ? await response.json() : null);
  } catch {
    return readTonePresets(null);
  }
}

/** Switches the serious mode; resolves false on any failure. */
export async function setSerious(serious: boolean, request: Fetcher = apiFetch): Promise<boolean> {
  try {
    const response = await request(apiUrl("settings/personality"), {
      method: "PUT",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ serious }),
    });
    return response.ok;
  } catch {
    return false;
  }
}

export interface AccountVoice {
  voiceId: string;
  engine: string;
}

export async function readAccountVoice(request: Fetcher = apiFetch): Promise<AccountVoice | null> {
  try {
    const response = await request(apiUrl("settings/voice"));
    if (!response.ok) return null;
    const body = (await response.json()) as { voice_id?: unknown; tts_engine?: unknown } | null;
    const voiceId = body?.voice_id;
    const engine = body?.tts_engine;
    return typeof voiceId === "string" && voiceId !== ""
      ? { voiceId, engine: typeof engine === "string" ? engine : "" }
      : null;
  } catch {
    return null;
  }
}
