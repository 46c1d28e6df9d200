// The voice settings read from the box and the rules both designs share: which voices a list
// shows, what a voice row says, when a voice can be heard or chosen, and the texts of a choice.
import { detailText } from "../../shell/client";
import {
  ENGINE_LABELS,
  sampleOf,
  type TtsEngine,
  type TtsVoice,
  type VoiceGender,
} from "../voiceCatalogue";

/** The account's voice setting, with the whole record the box gave so a save keeps its keys. */
export interface VoiceSetting {
  engine: TtsEngine;
  voiceId: string;
  record: Readonly<Record<string, unknown>>;
}

/** Qwen3-TTS as the box reports it; `request` is there while a download or removal runs. */
export interface Qwen3State {
  installed: boolean;
  request: { action: string } | null;
  job: { phase: string; detail: string | null } | null;
  estimateGb: number | null;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export const isEngine = (value: unknown): value is TtsEngine =>
  value === "kokoro" || value === "qwen3";

/** The setting in a box's answer, or null when the answer is not a setting. */
export function readVoiceSetting(body: unknown): VoiceSetting | null {
  if (!isRecord(body)) return null;
  const engine = body.tts_engine;
  const voiceId = body.voice_id;
  if (engine !== undefined && !isEngine(engine)) return null;
  if (voiceId !== undefined && voiceId !== null && typeof voiceId !== "string") return null;
  return { engine: engine ?? "kokoro", voiceId: voiceId ?? "", record: body };
}

/** What a save sends: the record as the box gave it, with the chosen engine and voice. */
export const settingBody = (
  setting: VoiceSetting,
  choice: { engine: TtsEngine; voiceId: string },
): Record<string, unknown> => ({
  ...setting.record,
  tts_engine: choice.engine,
  voice_id: choice.voiceId,
});

const readGender = (value: unknown): VoiceGender | undefined =>
  value === "female" || value === "male" ? value : undefined;

/** The voices of an answer; anything but a list of voices gives none. */
export function readVoices(body: unknown): TtsVoice[] {
  const list = isRecord(body) ? body.voices : undefined;
  if (!Array.isArray(list)) return [];
  return list.flatMap((item): TtsVoice[] => {
    if (!isRecord(item) || typeof item.id !== "string" || item.id === "") return [];
    const name = typeof item.name === "string" && item.name !== "" ? item.name : item.id;
    const gender = readGender(item.gender);
    const voice: TtsVoice = { id: item.id, name };
    if (gender) voice.gender = gender;
    if (typeof item.lang === "string") voice.lang = item.lang;
    return [voice];
  });
}

/** Qwen3-TTS in the engines' answer; an answer without it reads as not installed. */
export function readQwen3(body: unknown): Qwen3State {
  const qwen3 = isRecord(body) && isRecord(body.qwen3) ? body.qwen3 : {};
  const request = isRecord(qwen3.request)
    ? { action: typeof qwen3.request.action === "string" ? qwen3.request.action : "" }
    : null;
  const job = isRecord(qwen3.job)
    ? {
        phase: typeof qwen3.job.phase === "string" ? qwen3.job.phase : "",
        detail: detailText({ detail: qwen3.job.detail }),
      }
    : null;
  const estimate = qwen3.download_estimate_gb;
  return {
    installed: qwen3.installed === true,
    request,
    job,
    estimateGb: typeof estimate === "number" && Number.isFinite(estimate) ? estimate : null,
  };
}

/** Whether the last attempt failed, with the box's words for it. */
export const lastFailure = (state: Qwen3State): string | null =>
  state.job?.phase === "failed" ? (state.job.detail ?? "") : null;

/** Qwen3 can speak: downloaded, with nothing running on it. */
export const qwen3Usable = (state: Qwen3State | null): boolean =>
  state !== null && state.installed && state.request === null;

/** Voices can be chosen on this engine: Kokoro always, Qwen3 once usable. */
export const canChooseOn = (engine: TtsEngine, qwen3: Qwen3State | null): boolean =>
  engine === "kokoro" || qwen3Usable(qwen3);

/** Whether a voice speaks the language: its own ("es", "es-mx") or one of several ("zh/es"). */
export const speaks = (voice: TtsVoice, language: string): boolean =>
  (voice.lang ?? "")
    .toLowerCase()
    .split("/")
    .some((one) => one === language || one.startsWith(`${language}-`));

/**
 * The voices the assistant can speak its own language with first, then those that name no
 * language, then the rest; each group in the box's order.
 */
export function assistantLanguageFirst(voices: readonly TtsVoice[], language = "es"): TtsVoice[] {
  const rank = (voice: TtsVoice) =>
    speaks(voice, language) ? 0 : voice.lang === undefined ? 1 : 2;
  return voices
    .map((voice, at) => ({ voice, at }))
    .sort((a, b) => rank(a.voice) - rank(b.voice) || a.at - b.at)
    .map(({ voice }) => voice);
}

/** The v3 list keeps the Spanish voices: those in "es" and those that name no language. */
export const spanishVoices = (voices: readonly TtsVoice[]): TtsVoice[] =>
  voices.filter((voice) => voice.lang === undefined || voice.lang === "es");

export type ListenWay = "preview" | "sample" | "off";

/**
 * How "Escuchar" sounds a voice of the selected engine: the box's preview when that engine can
 * speak now (Kokoro, or Qwen3 as the active engine while it is downloaded), else the recorded
 * sample, else not at all.
 */
export function listenWay(voice: {
  selected: TtsEngine;
  active: TtsEngine;
  qwen3Installed: boolean;
  voiceId: string;
}): ListenWay {
  if (voice.selected === "kokoro" || (voice.active === "qwen3" && voice.qwen3Installed)) {
    return "preview";
  }
  return sampleOf(voice.voiceId) ? "sample" : "off";
}

const GENDER_WORDS: Record<VoiceGender, string> = { female: "Femenina", male: "Masculina" };

/** The second line of a v3 voice row. */
export function v3VoiceLine(voice: TtsVoice, selected: TtsEngine, active: TtsEngine): string {
  const kind = voice.gender ? GENDER_WORDS[voice.gender] : "Voz clonada";
  let line = `${kind} · español`;
  if (selected === "qwen3" && active !== "qwen3") {
    line += sampleOf(voice.id) ? " · muestra grabada" : " · se escucha cuando Qwen3 es tu motor";
  }
  return line;
}

/** The v3 voice card's hint: who speaks now and with which engine. */
export const v3VoiceHint = (voiceName: string | null, engine: TtsEngine): string =>
  `Ahora hablo${voiceName ? ` como ${voiceName}` : ""} con ${ENGINE_LABELS[engine]}`;

export const previewText = (assistant: string, voiceName: string): string =>
  `Hola, soy ${assistant}. Así sueno con la voz de ${voiceName}.`;

export const chosenText = (voiceName: string, engineChanged: boolean): string =>
  engineChanged
    ? `Ahora hablo como ${voiceName}; la primera frase tarda un poco`
    : `Ahora hablo como ${voiceName}`;

export const CLONE_NAME_MAX = 40;

/** The types a clone's recording may have, by extension. */
export const CLONE_AUDIO_ACCEPT = ".wav,.flac,.ogg,audio/wav,audio/x-wav,audio/flac,audio/ogg";

export const isCloneAudio = (fileName: string): boolean => /\.(wav|flac|ogg)$/i.test(fileName);

/**
 * Saves one at a time and only the latest: a save asked for while one is in flight waits for it,
 * and a newer one replaces it, its caller getting null.
 */
export function latestSaver<T, R>(put: (value: T) => Promise<R>): (value: T) => Promise<R | null> {
  let busy = false;
  let waiting: { value: T; resolve(result: R | null): void } | null = null;
  const start = (value: T, resolve: (result: R | null) => void) => {
    busy = true;
    void put(value)
      .then(resolve, () => resolve(null))
      .finally(() => {
        busy = false;
        const next = waiting;
        waiting = null;
        if (next) start(next.value, next.resolve);
      });
  };
  return (value) =>
    new Promise((resolve) => {
      if (!busy) return start(value, resolve);
      waiting?.resolve(null);
      waiting = { value, resolve };
    });
}
