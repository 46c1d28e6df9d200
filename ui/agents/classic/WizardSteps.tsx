// The wizard's first two steps: who the agent is, and its model and instructions.
import { Sparkles } from "lucide-react";
import { useState } from "react";
import { COLOURS, ICON_NAMES, TEMPERATURE_PRESETS } from "./choices";
import type { ClassicAgentsApi } from "./classicApi";
import { agentIcon } from "./icons";
import type { ModelEntry, ModelInfo } from "./records";
import { MIN_TOKENS, modelLabel, temperatureReading, tokensMax, vramLevel } from "./rules";
import { refusalText, type SetForm } from "./Wizard";
import { NAME_MAX, type WizardForm } from "./wizardForm";

const FIELD = "w-full rounded-lg border bg-transparent px-3 py-2 text-sm";

interface StepProps {
  form: WizardForm;
  setForm: SetForm;
}

export function IdentityStep({ form, setForm }: StepProps) {
  return (
    <div className="space-y-4">
      <label className="block space-y-1 text-sm">
        <span>Nombre *</span>
        <input
          className={FIELD}
          maxLength={NAME_MAX}
          value={form.name}
          onChange={(e) => setForm({ name: e.target.value.slice(0, NAME_MAX) })}
        />
      </label>
      <label className="block space-y-1 text-sm">
        <span>Descripcion</span>
        <input
          className={FIELD}
          value={form.description}
          onChange={(e) => setForm({ description: e.target.value })}
        />
      </label>
      <fieldset className="space-y-1 text-sm">
        <legend>Icono</legend>
        <div className="flex flex-wrap gap-1">
          {ICON_NAMES.map((name) => {
            const Icon = agentIcon(name);
            return (
              <button
                key={name}
                type="button"
                aria-label={`Icono ${name}`}
                aria-pressed={form.icon === name}
                className={`rounded-lg border p-2 ${form.icon === name ? "ring-2 ring-cyan-500" : ""}`}
                onClick={() => setForm({ icon: name })}
              >
                <Icon size={16} aria-hidden style={{ color: form.color }} />
              </button>
            );
          })}
        </div>
      </fieldset>
      <fieldset className="space-y-1 text-sm">
        <legend>Color</legend>
        <div className="flex flex-wrap items-center gap-2">
          {COLOURS.map((colour) => (
            <button
              key={colour}
              type="button"
              aria-label={`Color ${colour}`}
              aria-pressed={form.color === colour}
              className={`h-7 w-7 rounded-full ${form.color === colour ? "ring-2 ring-offset-2" : ""}`}
              style={{ backgroundColor: colour }}
              onClick={() => setForm({ color: colour })}
            />
          ))}
          <label className="flex items-center gap-1">
            <input
              type="color"
              aria-label="Personalizado"
              value={/^#[0-9a-f]{6}$/i.test(form.color) ? form.color : "#06b6d4"}
              onChange={(e) => setForm({ color: e.target.value })}
            />
            Personalizado
          </label>
        </div>
      </fieldset>
    </div>
  );
}

interface BrainProps extends StepProps {
  api: ClassicAgentsApi;
  models: ModelEntry[] | null;
  info: ModelInfo | null;
}

export function BrainStep({ form, setForm, api, models, info }: BrainProps) {
  const [improving, setImproving] = useState(false);
  const [improveError, setImproveError] = useState("");
  const [trying, setTrying] = useState(false);
  const [trial, setTrial] = useState<{ t: number; answers: string[] } | null>(null);
  const [trialError, setTrialError] = useState("");
  const max = tokensMax(info?.recommended_max_output);

  const improve = () => {
    setImproving(true);
    setImproveError("");
    api
      .improvePrompt({
        name: form.name.trim(),
        description: form.description.trim(),
        trigger_type: form.trigger_type,
        rough_prompt: form.system_prompt.trim() || form.name.trim(),
      })
      .then(
        (prompt) => {
          if (prompt) setForm({ system_prompt: prompt });
        },
        (error: unknown) => setImproveError(refusalText(error, "No se pudo mejorar el prompt.")),
      )
      .finally(() => setImproving(false));
  };

  const tryTemperature = () => {
    const t = form.temperature;
    setTrying(true);
    setTrial(null);
    setTrialError("");
    api
      .testTemperature(t, form.model)
      .then(
        (answers) => setTrial({ t, answers }),
        () => setTrialError("Error al conectar con el modelo."),
      )
      .finally(() => setTrying(false));
  };

  return (
    <div className="space-y-4 text-sm">
      <div className="space-y-1">
        <div className="flex items-center justify-between">
          <label htmlFor="wizard-prompt">Instrucciones del Agente *</label>
          <button
            type="button"
            className="flex items-center gap-1 rounded-lg border px-2 py-1 text-xs disabled:opacity-50"
            disabled={improving || (form.system_prompt.trim() === "" && form.name.trim() === "")}
            onClick={improve}
          >
            <Sparkles size={12} aria-hidden /> {improving ? "Mejorando..." : "Mejorar con IA"}
          </button>
        </div>
        <textarea
          id="wizard-prompt"
          className={`${FIELD} min-h-32`}
          value={form.system_prompt}
          onChange={(e) => setForm({ system_prompt: e.target.value })}
        />
        <p className="text-xs opacity-70">{form.system_prompt.length} caracteres</p>
        {improving && <p className="text-xs">Reescribiendo prompt...</p>}
        {improveError && <p className="text-xs text-vel-danger">{improveError}</p>}
      </div>
      <label className="block space-y-1">
        <span>Modelo</span>
        {models === null ? (
          <p className="text-xs opacity-70">Cargando modelos...</p>
        ) : (
          <select
            className={FIELD}
            value={form.model}
            onChange={(e) => setForm({ model: e.target.value })}
          >
            <option value="default">Por defecto del sistema</option>
            {models.map((m) => (
              <option key={m.name} value={m.name}>
                {modelLabel(m.name, m.size)}
              </option>
            ))}
          </select>
        )}
      </label>
      <label className="block space-y-1">
        <span>Tokens máx. (salida)</span>
        <div className="flex items-center gap-2">
          <input
            type="range"
            aria-label="Tokens máx. (salida)"
            className="flex-1"
            min={MIN_TOKENS}
            max={max}
            step={128}
            value={form.max_tokens}
            onChange={(e) => setForm({ max_tokens: Number(e.target.value) })}
          />
          <span className="w-14 text-right">{form.max_tokens}</span>
        </div>
      </label>
      {info?.gpu && <VramBox info={info} />}
      <div className="space-y-1">
        <label htmlFor="wizard-temperature">Temperatura</label>
        <div className="flex items-center gap-2">
          <input
            id="wizard-temperature"
            type="range"
            className="flex-1"
            min={0}
            max={1.5}
            step={0.1}
            value={form.temperature}
            onChange={(e) => setForm({ temperature: Number(e.target.value) })}
          />
          <span className="w-10 text-right">{form.temperature.toFixed(1)}</span>
        </div>
        <p className="flex justify-between text-xs opacity-70">
          <span>Preciso</span>
          <span>Balanceado</span>
          <span>Creativo</span>
        </p>
        <div className="flex flex-wrap gap-1">
          {TEMPERATURE_PRESETS.map((p) => (
            <button
              key={p.value}
              type="button"
              aria-pressed={form.temperature === p.value}
              className="rounded-lg border px-2 py-1 text-xs"
              onClick={() => setForm({ temperature: p.value })}
            >
              {p.value} {p.label}
            </button>
          ))}
          <button
            type="button"
            className="rounded-lg border px-2 py-1 text-xs disabled:opacity-50"
            disabled={trying}
            onClick={tryTemperature}
          >
            Probar
          </button>
        </div>
        {trial && (
          <div className="space-y-1 rounded-lg bg-black/5 p-2 text-xs">
            <p className="font-medium">{temperatureReading(trial.t, trial.answers)}</p>
            {trial.answers.map((answer, i) => (
              <p key={i} className="whitespace-pre-wrap">
                {answer}
              </p>
            ))}
          </div>
        )}
        {trialError && <p className="text-xs text-vel-danger">{trialError}</p>}
      </div>
      <label className="flex items-center gap-2">
        <input
          type="checkbox"
          checked={form.think}
          onChange={(e) => setForm({ think: e.target.checked })}
        />
        <span>Modo think</span>
        <span className="text-xs opacity-70">{form.think ? "Activado" : "Desactivado"}</span>
      </label>
    </div>
  );
}

const BAR = { ok: "bg-emerald-500", warn: "bg-amber-500", low: "bg-red-500" } as const;

function VramBox({ info }: { info: ModelInfo }) {
  const gpu = info.gpu;
  if (!gpu) return null;
  const level = vramLevel(gpu.vram_free_mb);
  const used = gpu.vram_total_mb > 0 ? 100 - (gpu.vram_free_mb / gpu.vram_total_mb) * 100 : 0;
  const figure = (n: number | null) => (n === null ? "—" : String(n));
  return (
    <div aria-label="Memoria de video" className="space-y-1 rounded-lg border p-3 text-xs">
      <p className="font-medium">
        {gpu.name} · {gpu.vram_free_mb} MB libres de {gpu.vram_total_mb} MB
      </p>
      <div className="h-2 rounded bg-black/10" data-level={level}>
        <div
          className={`h-2 rounded ${BAR[level]}`}
          style={{ width: `${Math.min(100, Math.max(0, used))}%` }}
        />
      </div>
      <p>
        Contexto modelo: {figure(info.model_max_ctx)} · Contexto seguro:{" "}
        {figure(info.effective_max_ctx)} · Salida max: {figure(info.recommended_max_output)}
      </p>
      <p>
        KV cache: {figure(info.kv_cache_mb_per_1k_tokens)} MB/1K tokens
        {info.parameters_b !== null && ` · ${info.parameters_b}B parámetros`}
        {gpu.usable_for_ctx_mb < 500 && " · VRAM limitada, reduce tokens si hay OOM"}
      </p>
    </div>
  );
}
