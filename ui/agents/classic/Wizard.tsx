// The flat agent wizard in four steps. A step once reached can be opened again from the step bar;
// the next step opens only when this one has what it needs.
import { ArrowLeft } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { firstTarget } from "../../shell/focus";
import { AgentsApiError } from "../api";
import type { ToolInfo } from "../kinds";
import type { ClassicAgentsApi } from "./classicApi";
import type { ClassicAgent, ModelEntry, ModelInfo, TelegramBot } from "./records";
import { preferredModel, tokensMax } from "./rules";
import { formFromAgent, newWizardForm, wizardBody, type WizardForm } from "./wizardForm";
import { BrainStep, IdentityStep } from "./WizardSteps";
import { ToolsStep, TriggerStep } from "./WizardTrigger";

const STEPS = ["Identidad", "Cerebro", "Disparador", "Herramientas"];

/** The box's own words when it gave some, else the fallback. */
export function refusalText(error: unknown, fallback: string): string {
  if (!(error instanceof AgentsApiError) || error.status === 0) return fallback;
  const issues = error.issues.map((i) => i.message).filter(Boolean);
  if (issues.length > 0) return `${error.message}: ${issues.join("; ")}`;
  return /^HTTP \d+$/.test(error.message) ? fallback : error.message;
}

export interface WizardProps {
  agent: ClassicAgent | null;
  api: ClassicAgentsApi;
  onSaved(agent: ClassicAgent): void;
  onCancel(): void;
}

export type SetForm = (change: Partial<WizardForm>) => void;

export function Wizard({ agent, api, onSaved, onCancel }: WizardProps) {
  const [form, setFormState] = useState<WizardForm>(() =>
    agent ? formFromAgent(agent) : newWizardForm(),
  );
  const setForm: SetForm = (change) => setFormState((f) => ({ ...f, ...change }));
  const [step, setStep] = useState(0);
  const [reached, setReached] = useState(0);
  const [saving, setSaving] = useState(false);
  const [said, setSaid] = useState("");
  const [models, setModels] = useState<ModelEntry[] | null>(null);
  const [info, setInfo] = useState<ModelInfo | null>(null);
  const [tools, setTools] = useState<Record<string, ToolInfo>>({});
  const [bots, setBots] = useState<TelegramBot[]>([]);

  useEffect(() => {
    let live = true;
    api.models().then(
      (list) => {
        if (!live) return;
        setModels(list);
        if (!agent && list.length > 0)
          setFormState((f) =>
            f.model === "default" ? { ...f, model: preferredModel(list.map((m) => m.name)) } : f,
          );
      },
      () => live && setModels([]),
    );
    api.tools().then(
      (t) => live && setTools(t),
      () => undefined,
    );
    api.bots().then(
      (b) => live && setBots(b),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [api, agent]);

  // The chosen model's limits; a failed answer leaves the default ceiling.
  const model = form.model;
  useEffect(() => {
    let live = true;
    setInfo(null);
    if (model === "default") return;
    api.modelInfo(model).then(
      (read) => {
        if (!live) return;
        setInfo(read);
        const max = tokensMax(read.recommended_max_output);
        setFormState((f) => (f.max_tokens > max ? { ...f, max_tokens: max } : f));
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [api, model]);

  const ready = [form.name.trim() !== "", form.system_prompt.trim() !== "", true, true];
  const stepBox = useRef<HTMLDivElement>(null);
  // A new step is filled in from its first field; «Siguiente» itself is often disabled by then,
  // which would leave the keyboard nowhere.
  useEffect(() => {
    const box = stepBox.current;
    if (box) firstTarget(box)?.focus();
  }, [step]);
  const go = (n: number) => {
    setStep(n);
    setReached((r) => Math.max(r, n));
  };

  const save = () => {
    setSaving(true);
    setSaid("");
    const body = wizardBody(form);
    (agent ? api.update(agent.id, body) : api.create(body))
      .then(onSaved, (error: unknown) => setSaid(refusalText(error, "Error al guardar el agente.")))
      .finally(() => setSaving(false));
  };

  return (
    <section aria-label="Asistente de agente" className="mx-auto max-w-3xl space-y-4">
      <header className="flex items-center gap-3">
        <button
          type="button"
          aria-label="Volver"
          className="rounded-lg border p-2"
          onClick={onCancel}
        >
          <ArrowLeft size={16} aria-hidden />
        </button>
        <div>
          <h2 className="text-xl font-semibold">
            {agent ? "Editar Agente" : "Nuevo Agente Local"}
          </h2>
          <p className="text-sm opacity-70">{`${STEPS[step]} · Paso ${step + 1} de 4`}</p>
        </div>
      </header>
      <ol aria-label="Pasos" className="flex gap-2">
        {STEPS.map((label, i) => (
          <li key={label}>
            <button
              type="button"
              aria-current={i === step ? "step" : undefined}
              disabled={i > reached}
              className={`rounded-lg px-3 py-1 text-sm ${i === step ? "bg-cyan-700 text-white" : "border"} disabled:opacity-40`}
              onClick={() => setStep(i)}
            >
              {label}
            </button>
          </li>
        ))}
      </ol>
      <div ref={stepBox} className="rounded-xl border p-4">
        {step === 0 && <IdentityStep form={form} setForm={setForm} />}
        {step === 1 && (
          <BrainStep form={form} setForm={setForm} api={api} models={models} info={info} />
        )}
        {step === 2 && <TriggerStep form={form} setForm={setForm} agentId={agent?.id ?? null} />}
        {step === 3 && <ToolsStep form={form} setForm={setForm} tools={tools} bots={bots} />}
      </div>
      {said && (
        <p role="alert" className="text-sm text-vel-danger">
          {said}
        </p>
      )}
      <footer className="flex justify-between">
        <button
          type="button"
          className="rounded-lg border px-3 py-2 text-sm"
          onClick={() => (step === 0 ? onCancel() : setStep(step - 1))}
        >
          {step === 0 ? "Cancelar" : "Atrás"}
        </button>
        {step < 3 ? (
          <button
            type="button"
            className="rounded-lg bg-cyan-700 px-4 py-2 text-sm text-white disabled:opacity-50"
            disabled={!ready[step]}
            onClick={() => go(step + 1)}
          >
            Siguiente
          </button>
        ) : (
          <button
            type="button"
            className="rounded-lg bg-cyan-700 px-4 py-2 text-sm text-white disabled:opacity-50"
            disabled={saving || !ready[0] || !ready[1]}
            onClick={save}
          >
            {saving ? "Guardando..." : agent ? "Guardar Cambios" : "Crear Agente"}
          </button>
        )}
      </footer>
    </section>
  );
}
