import { useEffect, useMemo, useState, type KeyboardEvent } from "react";
import { useAssistantConfig } from "../../shell/client";
import {
  Button,
  Card,
  ErrorText,
  fieldClass,
  messageOr,
  mutedClass,
  useBoxQuery,
  useBusyAction,
  useMomentFlag,
} from "../../shell/kit";
import { fetchSample, useSamplePlayer } from "../../voice";
import {
  CREATIVITY_PRESETS,
  INTENSITY_LEVELS,
  LANGUAGES,
  TONE_PRESETS,
  addTopic,
  creativityLit,
  fieldsToSave,
  formDirty,
  hourMinute,
  isEdgy,
  personalityFields,
  seriousUntil,
  toneSample,
  type PersonalityFields,
  type TonePreset,
} from "../personality";
import { loadTonePresets, setSerious } from "../personalityApi";
import type { ClassicPanelProps } from "../types";

const SHEET_PLACEHOLDER = [
  "Quién eres y cómo hablas (de tú, corto, con humor…).",
  "Qué haces cuando te saludan, cuando me equivoco, cuando te pido algo simple.",
  "Dos o tres frases de ejemplo en tu voz.",
  "Lo que nunca haces.",
].join("\n");

const SAVED_MS = 2000;

/** How the assistant talks, in the classic settings: edited as a form and saved with "Guardar". */
export function PersonalityPanel({ auth, dark, isAdmin }: ClassicPanelProps) {
  const { config, loading, loadFailed, updateConfig, refresh } = useAssistantConfig();
  const current = useMemo(() => personalityFields(config), [config]);
  const presets =
    useBoxQuery({ key: ["settings", "tone-presets"], read: () => loadTonePresets() }).data ??
    TONE_PRESETS;
  const [form, setForm] = useState<PersonalityFields>(current);
  const [typed, setTyped] = useState("");
  const saving = useBusyAction(messageOr("No se pudo guardar"));
  const [saved, setSaved] = useMomentFlag(SAVED_MS);
  const [seriousError, setSeriousError] = useState<string | null>(null);
  const sample = useSamplePlayer();
  const business = auth.useCase === "business";
  const disabled = !isAdmin;

  // A fresh record from the box refills the form.
  useEffect(() => setForm(current), [current]);

  if (loading) return <p className={mutedClass(dark)}>Cargando...</p>;
  if (loadFailed) {
    return (
      <Card dark={dark} title="Personalidad">
        <ErrorText>No se pudo cargar la personalidad</ErrorText>
        <Button className="mt-3" onClick={() => void refresh()}>
          Reintentar
        </Button>
      </Card>
    );
  }

  const change = (changes: Partial<PersonalityFields>) => setForm((f) => ({ ...f, ...changes }));
  const chosen = presets.find((p) => p.id === form.tone);
  const custom = form.tone === "custom";
  const sheetMissing = custom && form.personality.trim() === "";
  const dirty = formDirty(form, current);
  const serious = seriousUntil(config.serious_until, Date.now());
  const takeTopic = () => {
    change({ forbidden_topics: [...addTopic(form.forbidden_topics, typed)] });
    setTyped("");
  };
  const onTopicKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" || event.key === ",") {
      event.preventDefault();
      takeTopic();
    }
  };
  const listen = (preset: TonePreset) =>
    void sample.toggle(preset.id, () =>
      fetchSample("voice/synthesize", toneSample(preset, business), {
        voiceId: config.voice_id,
        engine: config.tts_engine,
      }),
    );
  const switchSerious = async () => {
    setSeriousError(null);
    if (!(await setSerious(serious === null))) {
      setSeriousError("No se pudo cambiar el modo serio");
      return;
    }
    await refresh();
  };
  const save = () =>
    void saving.run(async () => {
      await updateConfig(fieldsToSave(form, current));
      setSaved(true);
    });

  return (
    <div className="space-y-4">
      <header>
        <h2 className="text-lg font-semibold">Personalidad</h2>
        <p className={mutedClass(dark)}>Toca un tono y escúchalo. Así te va a hablar.</p>
        {disabled && (
          <p className={mutedClass(dark)}>Solo el administrador puede cambiar la personalidad.</p>
        )}
      </header>

      <div className="grid gap-3 sm:grid-cols-2" role="radiogroup" aria-label="Tono">
        {presets.map((preset) => (
          <div
            key={preset.id}
            className={
              preset.id === form.tone
                ? "rounded-xl border-2 border-accent p-3"
                : "rounded-xl border border-current/15 p-3"
            }
          >
            <button
              type="button"
              role="radio"
              aria-checked={preset.id === form.tone}
              disabled={disabled}
              className="w-full text-left"
              onClick={() => change({ tone: preset.id, creativity: preset.temperature })}
            >
              <span className="font-semibold">{preset.label}</span>
              <span className={`mt-1 block text-sm ${mutedClass(dark)}`}>
                {`“${toneSample(preset, business)}”`}
              </span>
            </button>
            {preset.id !== "custom" && (
              <Button className="mt-2" onClick={() => listen(preset)}>
                {sample.playing === preset.id ? "Detener" : "Escúchalo"}
              </Button>
            )}
          </div>
        ))}
      </div>
      {business && chosen && !chosen.businessOk && (
        <p className={mutedClass(dark)}>
          Solo contigo. Tus clientes y empleados siempre reciben el trato profesional.
        </p>
      )}

      {isEdgy(presets, form.tone) && (
        <Card dark={dark} title="Intensidad">
          <div className="flex gap-2" role="radiogroup" aria-label="Intensidad">
            {INTENSITY_LEVELS.map((level) => (
              <Button
                key={level.level}
                role="radio"
                aria-checked={form.intensity === level.level}
                kind={form.intensity === level.level ? "primary" : "plain"}
                disabled={disabled}
                onClick={() => change({ intensity: level.level })}
              >
                {level.label}
              </Button>
            ))}
          </div>
          <p className={`mt-2 text-sm ${mutedClass(dark)}`}>
            {INTENSITY_LEVELS.find((l) => l.level === form.intensity)?.hint}
          </p>
        </Card>
      )}

      <Card dark={dark} title={serious ? "Modo serio activo" : "Personaje activo"}>
        <p className={`text-sm ${mutedClass(dark)}`}>
          {serious
            ? `Sin bromas ni coqueteo hasta las ${hourMinute(serious)}. También se apaga diciéndole «ya puedes seguir».`
            : "Decirle «bájale» o «ponte serio» lo apaga dos horas; si te nota mal, media hora."}
        </p>
        {isAdmin && (
          <Button className="mt-2" onClick={() => void switchSerious()}>
            {serious ? "Volver al personaje" : "Ponlo serio 2 h"}
          </Button>
        )}
        <ErrorText>{seriousError}</ErrorText>
      </Card>

      <Card
        dark={dark}
        title={
          <>
            Temas prohibidos{" "}
            <span className={`text-sm font-normal ${mutedClass(dark)}`}>
              (nunca bromea ni comenta sobre esto)
            </span>
          </>
        }
      >
        <ul className="mb-2 flex flex-wrap gap-2">
          {form.forbidden_topics.map((topic) => (
            <li
              key={topic}
              className="flex items-center gap-1 rounded-full bg-current/10 px-3 py-1 text-sm"
            >
              {topic}
              <button
                type="button"
                aria-label={`Quitar ${topic}`}
                disabled={disabled}
                onClick={() =>
                  change({ forbidden_topics: form.forbidden_topics.filter((t) => t !== topic) })
                }
              >
                ×
              </button>
            </li>
          ))}
        </ul>
        <input
          className={fieldClass(dark)}
          aria-label="Nuevo tema prohibido"
          value={typed}
          disabled={disabled}
          placeholder={
            form.forbidden_topics.length === 0 ? "Ej. mi peso, mi ex, mi trabajo…" : "Otro tema…"
          }
          onChange={(event) => setTyped(event.target.value)}
          onKeyDown={onTopicKey}
          onBlur={takeTopic}
        />
      </Card>

      <label className="block">
        <span className="mb-1 block text-sm font-medium">
          {custom ? "Ficha de personalidad" : "Instrucciones extra (opcional)"}
        </span>
        <textarea
          className={fieldClass(dark)}
          rows={custom ? 7 : 3}
          value={form.personality}
          disabled={disabled}
          placeholder={
            custom ? SHEET_PLACEHOLDER : "Algo más que deba saber de ti o de cómo hablarte…"
          }
          onChange={(event) => change({ personality: event.target.value })}
        />
        {sheetMissing && <ErrorText>Escribe la ficha o elige otro preset.</ErrorText>}
      </label>

      <details className="rounded-xl border border-current/15 p-3">
        <summary className="cursor-pointer font-medium">Ajustes avanzados</summary>
        <div className="mt-3 space-y-3">
          <label className="block">
            <span className="mb-1 block text-sm">Nombre del asistente</span>
            <input
              className={fieldClass(dark)}
              maxLength={40}
              value={form.name}
              disabled={disabled}
              onChange={(event) => change({ name: event.target.value })}
            />
          </label>
          <label className="block">
            <span className="mb-1 block text-sm">Idioma</span>
            <select
              className={fieldClass(dark)}
              value={form.language}
              disabled={disabled}
              onChange={(event) => change({ language: event.target.value })}
            >
              {LANGUAGES.map((language) => (
                <option key={language.id} value={language.id}>
                  {language.label}
                </option>
              ))}
            </select>
          </label>
          <div>
            <span className="mb-1 block text-sm">Creatividad</span>
            <div className="flex flex-wrap gap-2" role="radiogroup" aria-label="Creatividad">
              {CREATIVITY_PRESETS.map((preset) => (
                <Button
                  key={preset.id}
                  role="radio"
                  aria-checked={creativityLit(preset, form.creativity)}
                  kind={creativityLit(preset, form.creativity) ? "primary" : "plain"}
                  disabled={disabled}
                  title={preset.hint}
                  onClick={() => change({ creativity: preset.value })}
                >
                  {preset.label}
                </Button>
              ))}
            </div>
            <p className={`mt-1 text-sm ${mutedClass(dark)}`}>
              Cada preset trae su creatividad. Cámbiala solo si quieres afinarla.
            </p>
          </div>
        </div>
      </details>

      <footer className="flex items-center justify-between gap-3">
        <span className={mutedClass(dark)}>
          {dirty ? "Cambios sin guardar" : `Preset activo: ${chosen?.label ?? form.tone}`}
        </span>
        <div className="flex items-center gap-2">
          {saved && <span className="text-sm text-vel-success">Guardado</span>}
          <Button kind="primary" disabled={disabled || saving.busy || sheetMissing} onClick={save}>
            Guardar
          </Button>
        </div>
      </footer>
      <ErrorText>{saving.failure}</ErrorText>
    </div>
  );
}
