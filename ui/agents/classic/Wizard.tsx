// The flat agent wizard in four steps. A step once reached can be opened again from the step bar;
// the next step opens only when this one has what it needs.
import { ArrowLeft } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { firstTarget } from "../../shell/focus";
import { useBoxQuery, useBusyAction } from "../../shell/kit";
import { AgentsApiError } from "../api";
import type { ClassicAgentsApi } from "./classicApi";
import { useAgentTools } from "./reads";
import type { ClassicAgent, ModelEntry, ModelInfo, TelegramBot } from "./records";
import { preferredModel, tokensMax } from "./rules";
import { formFromAgent, newWizardForm, wizardBody, type WizardForm } from "./wizardForm";
import { BrainStep, IdentityStep } from "./WizardSteps";
import { ToolsStep, TriggerStep } from "./WizardTrigger";

const NO_BOTS: TelegramBot[] = [];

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
  const saving = useBusyAction((error) => refusalText(error, "Error al guardar el agente."));
  const said = saving.failure ?? "";
  const modelList = useBoxQuery({
    key: ["agents", "models"],
    source: api,
    read: () => api.models(),
  });
  const models: ModelEntry[] | null = modelList.data ?? (modelList.isError ? [] : null);
  const listed = modelList.data;
  useEffect(() => {
    if (!agent && listed && listed.length > 0)
      setFormState((f) =>
        f.model === "default" ? { ...f, model: preferredModel(listed.map((m) => m.name)) } : f,
      );
  }, [agent, listed]);
  const tools = useAgentTools(api);
  const bots =
    useBoxQuery({ key: ["agents", "bots"], source: api, read: () => api.bots() }).data ?? NO_BOTS;

  // The chosen model's limits; a failed answer leaves the default ceiling.
  const model = form.model;
  const limits = useBoxQuery<ModelInfo>({
    key: ["agents", "model-info", model],
    source: api,
    enabled: model !== "default",
    read: () => api.modelInfo(model),
  });
  const info = model === "default" ? null : (limits.data ?? null);
  const read = limits.data;
  useEffect(() => {
    if (!read) return;
    const max = tokensMax(read.recommended_max_output);
    setFormState((f) => (f.max_tokens > max ? { ...f, max_tokens: max } : f));
  }, [read]);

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

  const save = () =>
    void saving.run(async () => {
      const body = wizardBody(form);
      const saved = await (agent ? api.update(agent.id, body) : api.create(body));
      onSaved(saved);
    });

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
            disabled={saving.busy || !ready[0] || !ready[1]}
            onClick={save}
          >
            {saving.busy ? "Guardando..." : agent ? "Guardar Cambios" : "Crear Agente"}
          </button>
        )}
      </footer>
    </section>
  );
}
