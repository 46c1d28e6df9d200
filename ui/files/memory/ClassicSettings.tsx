// The classic personality and instructions sections.
import { useEffect, useState } from "react";
import { useAssistantConfig } from "../../shell/client";
import { useMomentFlag } from "../../shell/kit";
import { classicCall } from "./memoryApi";

const input = "rounded-lg border border-current/20 bg-transparent px-3 py-2 text-sm";
const button = "rounded-lg px-3 py-1.5 text-sm font-medium";

const TONES: [string, string][] = [
  ["professional", "Profesional"],
  ["friendly", "Amigable"],
  ["technical", "Tecnico"],
  ["concise", "Conciso"],
  ["creative", "Creativo"],
];
const LANGUAGES: [string, string][] = [
  ["es", "Espanol"],
  ["en", "English"],
  ["auto", "Automatico"],
];
const creativityLabel = (v: number) => (v < 0.5 ? "Preciso" : v <= 1.2 ? "Balanceado" : "Creativo");

export function ClassicPersonality() {
  const { config, loadFailed, loading, updateConfig, refresh } = useAssistantConfig();
  const [draft, setDraft] = useState(config);
  const [saved, setSaved] = useMomentFlag(3000);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => setDraft(config), [config]);
  const save = async () => {
    try {
      await updateConfig({
        name: draft.name,
        personality: draft.personality,
        tone: draft.tone,
        creativity: draft.creativity,
        language: draft.language,
      });
      setError(null);
      setSaved(true);
    } catch (e) {
      setError(e instanceof Error && e.message ? e.message : "Error al guardar");
    }
  };
  return (
    <section className="flex flex-col gap-3">
      <h2 className="text-xl font-semibold">Personalidad de la IA</h2>
      {loadFailed && (
        <div role="alert" className="flex items-center gap-2 text-sm text-vel-danger">
          No se pudo cargar la personalidad
          <button type="button" className={`${button} bg-black/5`} onClick={() => void refresh()}>
            Reintentar
          </button>
        </div>
      )}
      <label className="flex flex-col gap-1 text-sm">
        Nombre
        <input
          className={input}
          value={draft.name}
          onChange={(e) => setDraft({ ...draft, name: e.target.value })}
        />
      </label>
      <label className="flex flex-col gap-1 text-sm">
        Descripcion / bio
        <textarea
          className={input}
          rows={3}
          value={draft.personality}
          onChange={(e) => setDraft({ ...draft, personality: e.target.value })}
        />
      </label>
      <label className="flex flex-col gap-1 text-sm">
        Tono
        <select
          className={input}
          value={draft.tone}
          onChange={(e) => setDraft({ ...draft, tone: e.target.value })}
        >
          {TONES.map(([id, label]) => (
            <option key={id} value={id}>
              {label}
            </option>
          ))}
        </select>
      </label>
      <label className="flex flex-col gap-1 text-sm">
        Creatividad: {draft.creativity.toFixed(1)} · {creativityLabel(draft.creativity)}
        <input
          type="range"
          min={0}
          max={2}
          step={0.1}
          value={draft.creativity}
          onChange={(e) => setDraft({ ...draft, creativity: Number(e.target.value) })}
        />
      </label>
      <label className="flex flex-col gap-1 text-sm">
        Idioma
        <select
          className={input}
          value={draft.language}
          onChange={(e) => setDraft({ ...draft, language: e.target.value })}
        >
          {LANGUAGES.map(([id, label]) => (
            <option key={id} value={id}>
              {label}
            </option>
          ))}
        </select>
      </label>
      <button
        type="button"
        className={`${button} self-start bg-accent text-white disabled:opacity-50`}
        disabled={loadFailed || loading}
        onClick={() => void save()}
      >
        Guardar cambios
      </button>
      {saved && <p className="text-sm text-vel-success">Guardado</p>}
      {error && <p className="text-sm text-vel-danger">{error}</p>}
      <p className="text-xs opacity-70">Los cambios se aplican en la siguiente conversacion.</p>
    </section>
  );
}

export const INSTRUCTION_TEMPLATES: [string, string][] = [
  [
    "Hospitalidad",
    "Eres un asistente para un hotel de lujo. Responde siempre en espanol, con tono cordial y profesional. Ofrece ayuda con reservas, servicios del hotel, recomendaciones de restaurantes y actividades locales. Si no sabes algo, sugieres contactar recepcion.",
  ],
  [
    "Medico",
    "Eres un asistente medico local. Responde con precision y cautela. Nunca des diagnosticos definitivos, siempre recomienda consultar un profesional. Prioriza la seguridad del paciente. Usa terminologia medica cuando sea apropiado pero explica los terminos.",
  ],
  [
    "Asistente personal",
    "Eres un asistente personal eficiente. Ayuda con organizacion, recordatorios, redaccion de correos, resumen de documentos y gestion del calendario. Se proactivo sugiriendo mejoras en la productividad.",
  ],
];

export function ClassicInstructions() {
  const [text, setText] = useState("");
  const [loaded, setLoaded] = useState(false);
  const [saved, setSaved] = useMomentFlag(2000);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    void classicCall("settings/instructions")
      .then((answer) => {
        if (!answer.ok) throw new Error(answer.error);
        const value = (answer.value ?? {}) as { instructions?: unknown };
        setText(typeof value.instructions === "string" ? value.instructions : "");
        setLoaded(true);
      })
      .catch((e: unknown) => setError(e instanceof Error ? e.message : String(e)));
  }, []);
  const save = async () => {
    try {
      const answer = await classicCall("settings/instructions", {
        method: "PUT",
        body: { instructions: text },
      });
      if (!answer.ok) throw new Error(answer.error);
      setError(null);
      setSaved(true);
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
    }
  };
  return (
    <section className="flex flex-col gap-3">
      <h2 className="text-xl font-semibold">Instrucciones del Sistema</h2>
      <textarea
        aria-label="Instrucciones"
        className={input}
        rows={8}
        value={text}
        onChange={(e) => setText(e.target.value)}
      />
      <p className="text-xs opacity-70">{text.length} caracteres</p>
      <div>
        <p className="mb-1 text-sm font-medium">Plantillas rapidas</p>
        <div className="flex flex-col gap-1">
          {INSTRUCTION_TEMPLATES.map(([name, body]) => (
            <button
              key={name}
              type="button"
              className="rounded-lg bg-black/5 p-2 text-left text-xs"
              onClick={() => setText(body)}
            >
              <span className="block font-medium">{name}</span>
              <span className="block opacity-70">{body.slice(0, 80)}</span>
            </button>
          ))}
        </div>
      </div>
      <button
        type="button"
        className={`${button} self-start bg-accent text-white disabled:opacity-50`}
        disabled={!loaded}
        onClick={() => void save()}
      >
        Guardar
      </button>
      {saved && <p className="text-sm text-vel-success">Guardado</p>}
      {error && <p className="text-sm text-vel-danger">{error}</p>}
      <p className="text-xs opacity-70">
        Se inyectan como system prompt en cada nueva conversacion.
      </p>
    </section>
  );
}
