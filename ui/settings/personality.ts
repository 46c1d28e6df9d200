// The assistant's personality in both designs: the tone presets, the creativity presets and their
// nearest rule, the forbidden topics' normaliser and the classic form's dirty check.

export interface TonePreset {
  id: string;
  label: string;
  /** Whether the tone may be used with a business's customers. */
  businessOk: boolean;
  temperature: number;
  sample: string;
  /** The sample a business's customers hear, when the tone has one. */
  businessSample?: string;
  /** Whether the intensity applies to the tone. */
  edgy: boolean;
}

export const EDGY_TONES: readonly string[] = [
  "witty",
  "roast",
  "sarcastic",
  "flirty",
  "upbeat",
  "creative",
];

const tone = (
  id: string,
  label: string,
  businessOk: boolean,
  temperature: number,
  sample: string,
  businessSample?: string,
): TonePreset => ({
  id,
  label,
  businessOk,
  temperature,
  sample,
  ...(businessSample ? { businessSample } : {}),
  edgy: EDGY_TONES.includes(id),
});

export const TONE_PRESETS: readonly TonePreset[] = [
  tone(
    "professional",
    "Profesional",
    true,
    0.5,
    "Con gusto. Aquí tienes lo que necesitas.",
    "Será un placer atenderle. ¿En qué puedo ayudar?",
  ),
  tone(
    "friendly",
    "Cálido",
    true,
    0.7,
    "¡Claro! Vamos a ello, ¿te parece?",
    "¡Hola! Con gusto te ayudo, ¿qué necesitas?",
  ),
  tone(
    "technical",
    "Técnico",
    true,
    0.4,
    "Procesado. Estos son los detalles exactos.",
    "Aquí está la información detallada que solicita.",
  ),
  tone("concise", "Conciso", true, 0.4, "Hecho. ¿Algo más?", "Listo. ¿Necesita algo más?"),
  tone(
    "creative",
    "Creativo",
    false,
    1.0,
    "Tu agenda hoy es un río tranquilo con una sola piedra: la junta de las diez.",
  ),
  tone(
    "upbeat",
    "Animado",
    false,
    0.85,
    "Sale, alarma a las seis y media. Mañana madrugamos con ganas.",
  ),
  tone(
    "witty",
    "Bromista",
    false,
    0.9,
    "Alarma a las seis y media. Yo no soy el que va a sufrir, pero te acompaño.",
  ),
  tone(
    "roast",
    "Pesado",
    false,
    0.9,
    "¿Otra alarma? La de ayer también la ibas a respetar. Ya quedó, campeón.",
  ),
  tone(
    "sarcastic",
    "Sarcástico",
    false,
    0.85,
    "Claro, porque poner la alarma a las seis y media siempre te ha funcionado. Ya quedó.",
  ),
  tone(
    "flirty",
    "Coqueto",
    false,
    0.85,
    "Alarma a las seis y media. Que conste que yo te despertaría más bonito.",
  ),
  tone("custom", "Personalizado", false, 0.8, "Tú decides cómo hablo: escribe la ficha."),
];

const field = (value: unknown, name: string): unknown =>
  value && typeof value === "object" ? (value as Record<string, unknown>)[name] : undefined;

/**
 * The box's presets over the built-in ones: each keeps the built-in business sample of its id and
 * is edgy by the built-in list unless the box says; an unreadable answer keeps the built-in list.
 */
export function readTonePresets(answer: unknown): readonly TonePreset[] {
  const list = field(answer, "presets");
  if (!Array.isArray(list)) return TONE_PRESETS;
  const presets: TonePreset[] = [];
  for (const item of list) {
    const id = field(item, "id");
    const label = field(item, "label");
    if (typeof id !== "string" || id === "" || typeof label !== "string") continue;
    const builtIn = TONE_PRESETS.find((preset) => preset.id === id);
    const temperature = field(item, "temperature");
    const sample = field(item, "sample");
    const edgy = field(item, "edgy");
    const businessOk = field(item, "business_customer_ok");
    presets.push({
      id,
      label,
      businessOk: typeof businessOk === "boolean" ? businessOk : (builtIn?.businessOk ?? false),
      temperature:
        typeof temperature === "number" && Number.isFinite(temperature)
          ? temperature
          : (builtIn?.temperature ?? 0.7),
      sample: typeof sample === "string" ? sample : (builtIn?.sample ?? ""),
      ...(builtIn?.businessSample ? { businessSample: builtIn.businessSample } : {}),
      edgy: typeof edgy === "boolean" ? edgy : EDGY_TONES.includes(id),
    });
  }
  return presets.length > 0 ? presets : TONE_PRESETS;
}

/** The sample a tone card shows: the business one for a business, when the tone has one. */
export const toneSample = (preset: TonePreset, business: boolean): string =>
  business && preset.businessSample ? preset.businessSample : preset.sample;

export const isEdgy = (presets: readonly TonePreset[], id: string): boolean =>
  presets.find((preset) => preset.id === id)?.edgy ?? EDGY_TONES.includes(id);

export interface CreativityPreset {
  id: string;
  label: string;
  value: number;
  hint?: string;
}

export const CREATIVITY_PRESETS: readonly CreativityPreset[] = [
  { id: "precise", label: "Preciso", value: 0.3, hint: "Factual y directo" },
  { id: "normal", label: "Normal", value: 0.7, hint: "Equilibrado" },
  { id: "creative", label: "Creativo", value: 1.2, hint: "Más variado" },
  { id: "free", label: "Libre", value: 1.8, hint: "Máxima originalidad" },
];

export const V3_CREATIVITY_PRESETS: readonly CreativityPreset[] = [
  { id: "precise", label: "Preciso", value: 0.3 },
  { id: "normal", label: "Normal", value: 0.7 },
  { id: "creative", label: "Creativo", value: 1.0 },
  { id: "free", label: "Libre", value: 1.3 },
];

/** The preset nearest a creativity; on a tie the lower one. */
export function nearestCreativity(
  presets: readonly CreativityPreset[],
  value: number,
): CreativityPreset {
  let best = presets[0];
  for (const preset of presets) {
    if (Math.abs(preset.value - value) < Math.abs(best.value - value) - 1e-9) best = preset;
  }
  return best;
}

/** Whether a classic creativity button lights up for a value. */
export const creativityLit = (preset: CreativityPreset, value: number): boolean =>
  Math.abs(preset.value - value) <= 0.05 + 1e-9;

export const INTENSITY_LEVELS = [
  { level: 1, label: "Suave", hint: "Un toque de vez en cuando" },
  { level: 2, label: "Normal", hint: "Uno por respuesta" },
  { level: 3, label: "Fuerte", hint: "Abre siempre con el toque" },
] as const;

export const V3_INTENSITY_LABELS = ["Suave", "Normal", "Marcado"] as const;

export const LANGUAGES = [
  { id: "es", label: "Español" },
  { id: "en", label: "English" },
  { id: "auto", label: "Auto" },
] as const;

export const TOPIC_MAX_LENGTH = 60;
export const TOPICS_MAX = 20;

/** A typed topic as it is kept: trimmed, inner white space collapsed, at most 60 characters. */
export const normaliseTopic = (typed: string): string =>
  typed.trim().replace(/\s+/g, " ").slice(0, TOPIC_MAX_LENGTH).trim();

/** The topics with a typed one added; an empty one, a duplicate in any case or a 21st is ignored. */
export function addTopic(topics: readonly string[], typed: string): readonly string[] {
  const topic = normaliseTopic(typed);
  if (topic === "" || topics.length >= TOPICS_MAX) return topics;
  const lower = topic.toLocaleLowerCase();
  if (topics.some((known) => known.toLocaleLowerCase() === lower)) return topics;
  return [...topics, topic];
}

/** The personality fields both forms edit and save. */
export interface PersonalityFields {
  name: string;
  tone: string;
  personality: string;
  language: string;
  creativity: number;
  intensity: number;
  forbidden_topics: string[];
}

export const PERSONALITY_DEFAULTS = {
  language: "es",
  tone: "professional",
  creativity: 0.7,
  intensity: 2,
} as const;

const clampIntensity = (value: unknown): number =>
  typeof value === "number" && Number.isFinite(value)
    ? Math.min(3, Math.max(1, Math.round(value)))
    : PERSONALITY_DEFAULTS.intensity;

/** The seven fields from a personality record, with the defaults where it says nothing usable. */
export function personalityFields(record: unknown): PersonalityFields {
  const text = (name: string, fallback: string) => {
    const value = field(record, name);
    return typeof value === "string" ? value : fallback;
  };
  const creativity = field(record, "creativity");
  const topics = field(record, "forbidden_topics");
  return {
    name: text("name", ""),
    tone: text("tone", PERSONALITY_DEFAULTS.tone) || PERSONALITY_DEFAULTS.tone,
    personality: text("personality", ""),
    language: text("language", PERSONALITY_DEFAULTS.language) || PERSONALITY_DEFAULTS.language,
    creativity:
      typeof creativity === "number" && Number.isFinite(creativity)
        ? creativity
        : PERSONALITY_DEFAULTS.creativity,
    intensity: clampIntensity(field(record, "intensity")),
    forbidden_topics: Array.isArray(topics)
      ? topics.filter((topic): topic is string => typeof topic === "string")
      : [],
  };
}

/** The fields "Guardar" sends: an empty name keeps the current one. */
export function fieldsToSave(
  form: PersonalityFields,
  current: PersonalityFields,
): PersonalityFields {
  const name = form.name.trim();
  return { ...form, name: name === "" ? current.name : name };
}

/** Whether the form differs from the saved record (the topics compared in order). */
export function formDirty(form: PersonalityFields, current: PersonalityFields): boolean {
  const saved = fieldsToSave(form, current);
  return (
    saved.name !== current.name ||
    saved.tone !== current.tone ||
    saved.personality !== current.personality ||
    saved.language !== current.language ||
    saved.creativity !== current.creativity ||
    saved.intensity !== current.intensity ||
    saved.forbidden_topics.length !== current.forbidden_topics.length ||
    saved.forbidden_topics.some((topic, i) => topic !== current.forbidden_topics[i])
  );
}

/** Whether the serious mode is on at `now`: its end is a readable time still ahead. */
export function seriousUntil(value: unknown, now: number): Date | null {
  if (typeof value !== "string" && typeof value !== "number") return null;
  const until = new Date(value);
  return Number.isFinite(until.getTime()) && until.getTime() > now ? until : null;
}

export const hourMinute = (date: Date): string =>
  `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;

/** Why a v3 save failed, in the section's words. */
export function v3SaveFailure(status: number, message: string): string {
  return status === 403 || /admin/i.test(message)
    ? "Solo el administrador cambia la personalidad"
    : `No pude guardarlo: ${message}`;
}
