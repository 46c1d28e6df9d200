import { useEffect, useRef, useState } from "react";
import {
  V3Button,
  V3Card,
  V3Chips,
  V3ErrorRow,
  V3Loading,
  V3Row,
  V3Segmented,
  V3RequestError,
  v3Request,
  type V3Option,
} from "../../shell/v3kit";
import { fetchSample, useSamplePlayer } from "../../voice";
import {
  LANGUAGES,
  TONE_PRESETS,
  V3_CREATIVITY_PRESETS,
  V3_INTENSITY_LABELS,
  isEdgy,
  nearestCreativity,
  personalityFields,
  v3SaveFailure,
  type PersonalityFields,
} from "../personality";
import { useBoxQuery } from "../../shell/kit";
import { readAccountVoice } from "../personalityApi";
import type { V3SectionProps } from "../types";
import { useV3Read } from "./useV3Read";

const TOPIC_CHIPS = ["Política", "Religión", "Groserías", "Tu salud"];
const TONES: readonly V3Option<string>[] = TONE_PRESETS.map((p) => [p.id, p.label]);
const INTENSITIES: readonly V3Option<string>[] = V3_INTENSITY_LABELS.map((label, i) => [
  String(i + 1),
  label,
]);
const LANGUAGE_OPTIONS: readonly V3Option<string>[] = LANGUAGES.map((l) => [l.id, l.label]);
const CREATIVITY_OPTIONS: readonly V3Option<string>[] = V3_CREATIVITY_PRESETS.map((p) => [
  p.id,
  p.label,
]);

const readPersonality = async () => personalityFields(await v3Request("settings/personality"));

/** How the assistant talks, in the v3 settings: every change is saved at once, undone on failure. */
export function V3PersonalitySection({ avisa }: V3SectionProps) {
  const [read, retry] = useV3Read(readPersonality);
  const voice = useBoxQuery({ key: ["settings", "voice"], read: () => readAccountVoice() }).data;
  const [fields, setFields] = useState<PersonalityFields | null>(null);
  const [sheet, setSheet] = useState("");
  const [name, setName] = useState("");
  const latest = useRef<PersonalityFields | null>(null);
  const sample = useSamplePlayer();

  useEffect(() => {
    if (read.type !== "ready") return;
    latest.current = read.value;
    setFields(read.value);
    setSheet(read.value.personality);
    setName(read.value.name);
  }, [read]);

  if (read.type === "loading") return <V3Loading />;
  if (read.type === "failed" || !fields) {
    return (
      <V3Card h="Personalidad">
        <V3ErrorRow t="No pude leer la personalidad" onReintentar={retry} />
      </V3Card>
    );
  }

  const save = async (changes: Partial<PersonalityFields>, done?: string) => {
    const before = latest.current ?? fields;
    const next = { ...before, ...changes };
    latest.current = next;
    setFields(next);
    try {
      const answer = await v3Request("settings/personality", {
        metodo: "PUT",
        body: next,
      });
      if (answer && typeof answer === "object" && "tone" in answer) {
        const merged = { ...next, ...personalityFields({ ...next, ...answer }) };
        latest.current = merged;
        setFields(merged);
      }
      if (done) avisa(done);
    } catch (error) {
      // Only this change goes back; what the user changed since stays on screen.
      const restored = { ...(latest.current ?? next) };
      for (const key of Object.keys(changes) as (keyof PersonalityFields)[]) {
        (restored as Record<string, unknown>)[key] = before[key];
      }
      latest.current = restored;
      setFields(restored);
      if ("personality" in changes) setSheet(before.personality);
      if ("name" in changes) setName(before.name);
      const status = error instanceof V3RequestError ? error.status : 0;
      avisa(v3SaveFailure(status, error instanceof Error ? error.message : ""), "mal");
    }
  };

  const tone = TONE_PRESETS.find((p) => p.id === fields.tone) ?? TONE_PRESETS[0];
  const custom = fields.tone === "custom";
  const sampleLine = custom
    ? fields.personality.trim() === ""
      ? "Escribe tu ficha libre abajo; mientras esté vacía hablo como Profesional."
      : "Uso tu ficha libre de abajo."
    : `«${tone.sample}»`;
  const listen = () =>
    void sample
      .toggle(tone.id, async () => {
        if (!voice) return { ok: false, detail: "No sé qué voz usar" };
        return fetchSample("voice/preview", tone.sample, {
          voiceId: voice.voiceId,
          engine: voice.engine,
        });
      })
      .then((failed) => {
        if (failed && !failed.ok) avisa(failed.detail ?? "La voz no contestó", "mal");
      });
  const topics = [
    ...TOPIC_CHIPS,
    ...fields.forbidden_topics.filter((t) => !TOPIC_CHIPS.includes(t)),
  ];
  const toggleTopic = (topic: string) =>
    void save({
      forbidden_topics: fields.forbidden_topics.includes(topic)
        ? fields.forbidden_topics.filter((t) => t !== topic)
        : [...fields.forbidden_topics, topic],
    });
  const leaveName = () => {
    const typed = name.trim();
    if (typed === "" || typed === fields.name) {
      setName(fields.name);
      return;
    }
    void save({ name: typed }, `Ahora me llamo ${typed}`);
  };

  return (
    <>
      <V3Card h="Tono" hint="Solo el administrador guarda cambios">
        <V3Row t="Cómo te hablo" />
        <V3Segmented
          valor={fields.tone}
          opciones={TONES}
          onChange={(id) => void save({ tone: id })}
        />
        <p className="cf-row-d">{sampleLine}</p>
        {!custom && (
          <V3Button
            t={sample.playing === tone.id ? "Sonando…" : "Escuchar cómo suena"}
            onClick={listen}
          />
        )}
      </V3Card>
      <V3Card h="Intensidad">
        <V3Row
          t="Intensidad"
          d={
            isEdgy(TONE_PRESETS, fields.tone)
              ? "Qué tan marcado se nota el tono"
              : "Solo cambia los tonos con carácter: Creativo, Animado, Bromista, Pesado, Sarcástico y Coqueto"
          }
        >
          <V3Segmented
            valor={String(fields.intensity)}
            opciones={INTENSITIES}
            onChange={(level) => void save({ intensity: Number(level) })}
          />
        </V3Row>
      </V3Card>
      <V3Card h="Temas que no toco">
        <V3Chips
          sel={fields.forbidden_topics}
          opciones={topics.map((t): V3Option<string> => [t, t])}
          onToggle={toggleTopic}
        />
      </V3Card>
      <V3Card h="Ficha libre" hint={custom ? "La uso ahora" : "La uso con el tono Personalizado"}>
        <textarea
          className="cf-input"
          aria-label="Ficha libre"
          rows={4}
          value={sheet}
          placeholder="Ej. Háblame como mi abuela sonorense: cariñosa, directa y con dichos."
          onChange={(event) => setSheet(event.target.value)}
          onBlur={() => {
            if (sheet !== fields.personality) void save({ personality: sheet }, "Guardé tu ficha");
          }}
        />
      </V3Card>
      <V3Card h="Avanzado">
        <V3Row t="Nombre del asistente">
          <input
            className="cf-input"
            aria-label="Nombre del asistente"
            value={name}
            onChange={(event) => setName(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") event.currentTarget.blur();
            }}
            onBlur={leaveName}
          />
        </V3Row>
        <V3Row t="Idioma">
          <V3Segmented
            valor={fields.language}
            opciones={LANGUAGE_OPTIONS}
            onChange={(language) => void save({ language })}
          />
        </V3Row>
        <V3Row t="Creatividad" d="Qué tanto me arriesgo al responder">
          <V3Segmented
            valor={nearestCreativity(V3_CREATIVITY_PRESETS, fields.creativity).id}
            opciones={CREATIVITY_OPTIONS}
            onChange={(id) =>
              void save({
                creativity: V3_CREATIVITY_PRESETS.find((p) => p.id === id)?.value ?? 0.7,
              })
            }
          />
        </V3Row>
      </V3Card>
    </>
  );
}
