// The box's speech engines and voices as the screens name them: the two engines, Kokoro's fixed
// voices (the first-run ritual offers them before any list can be asked for), the language labels
// and gender marks, and what each phase of a Qwen3-TTS download is called.

export type TtsEngine = "kokoro" | "qwen3";

export type VoiceGender = "female" | "male";

/** A voice as the box lists it; a cloned voice has no gender. */
export interface TtsVoice {
  id: string;
  name: string;
  gender?: VoiceGender;
  lang?: string;
}

export const ENGINE_LABELS: Record<TtsEngine, string> = { kokoro: "Kokoro", qwen3: "Qwen3" };

/** Kokoro's voices, in the order the box lists them. */
export const KOKORO_VOICES: readonly TtsVoice[] = [
  { id: "ef_dora", name: "Dora", gender: "female", lang: "es" },
  { id: "em_alex", name: "Alex", gender: "male", lang: "es" },
  { id: "em_santa", name: "Santa", gender: "male", lang: "es" },
  { id: "af_sarah", name: "Sarah", gender: "female", lang: "en" },
  { id: "af_sky", name: "Sky", gender: "female", lang: "en" },
  { id: "af_bella", name: "Bella", gender: "female", lang: "en" },
  { id: "am_adam", name: "Adam", gender: "male", lang: "en" },
  { id: "am_michael", name: "Michael", gender: "male", lang: "en" },
  { id: "bf_emma", name: "Emma", gender: "female", lang: "en-gb" },
  { id: "bm_george", name: "George", gender: "male", lang: "en-gb" },
];

const LANGUAGE_LABELS: Record<string, string> = {
  es: "Español",
  "zh/es": "Español · 中文",
  en: "English",
  "en-gb": "English (UK)",
  zh: "中文",
  ja: "日本語",
  ko: "한국어",
};

/** A voice's language as the classic list names it; an unknown code is shown as it is. */
export const languageLabel = (code: string): string =>
  Object.hasOwn(LANGUAGE_LABELS, code) ? LANGUAGE_LABELS[code] : code;

export const GENDER_MARKS: Record<VoiceGender, string> = { female: "♀", male: "♂" };

/** The recorded samples of Qwen3's own voices, files of the page's bundle. */
export const VOICE_SAMPLES: Readonly<Record<string, string>> = {
  clon_velisa: "/voces/clon_velisa.mp3",
  clon_tomaro: "/voces/clon_tomaro.mp3",
};

export const sampleOf = (voiceId: string): string | null =>
  Object.hasOwn(VOICE_SAMPLES, voiceId) ? VOICE_SAMPLES[voiceId] : null;

export type PhaseWording = "classic" | "v3";

const PHASE_TEXTS: Record<string, Record<PhaseWording, string>> = {
  requested: { classic: "En cola…", v3: "En cola…" },
  building: {
    classic: "Descargando e instalando (puede tardar 10-20 min)…",
    v3: "Descargando e instalando (10-20 min)…",
  },
  starting: { classic: "Arrancando…", v3: "Arrancando…" },
  downloading_model: {
    classic: "Bajando el modelo de voz (solo la primera vez)…",
    v3: "Bajando el modelo de voz (solo la primera vez)…",
  },
  removing: { classic: "Desinstalando…", v3: "Desinstalando…" },
};

/** What a running job's phase is called; a phase without a text is shown as it is. */
export const phaseText = (phase: string, wording: PhaseWording): string =>
  Object.hasOwn(PHASE_TEXTS, phase) ? PHASE_TEXTS[phase][wording] : phase;
