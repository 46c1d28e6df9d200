// The tab "Plantillas": pick a template, fill its parameters, and try the agent it makes, paused,
// before switching it on.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { queryClient, useBusyAction } from "../../shell/kit";
import type { RunsApi } from "../runs/runsApi";
import type { ClassicAgentsApi } from "./classicApi";
import { cronReading } from "./cron";
import type { AgentTemplate, TemplateParam } from "../records";
import type { ClassicAgent } from "./records";
import { PARAM_HELP, paramChoices, paramError, templateParams } from "./rules";
import { TrialStage } from "./TrialStage";
import { refusalText } from "./Wizard";

export const TEMPLATES_FRESH_MS = 5 * 60_000;

const FIELD = "w-full rounded-lg border bg-transparent px-3 py-2 text-sm";
const plural = (n: number) => `${n} parámetro${n === 1 ? "" : "s"}`;

export interface TemplatesProps {
  api: ClassicAgentsApi;
  runsApi: RunsApi;
  onCreated(agent: ClassicAgent): void;
  onDone(): void;
}

export function Templates({ api, runsApi, onCreated, onDone }: TemplatesProps) {
  const templates = useQuery(
    { queryKey: ["agents", "templates"], queryFn: api.templates, staleTime: TEMPLATES_FRESH_MS },
    queryClient,
  );
  const [chosen, setChosen] = useState<AgentTemplate | null>(null);
  const [trial, setTrial] = useState<ClassicAgent | null>(null);

  return (
    <>
      {chosen && trial && (
        <TrialStage
          agent={trial}
          api={api}
          runsApi={runsApi}
          onAdjust={() => setTrial(null)}
          onActivated={onCreated}
          onDone={onDone}
        />
      )}
      {/* Kept while the trial is open, so "Ajustar" comes back to the same values. */}
      <section aria-label="Plantillas" className="space-y-4" hidden={trial !== null}>
        <p className="text-sm opacity-70">
          Elige una, rellena lo que falta y pruébala antes de activarla.
        </p>
        {templates.error && (
          <p role="alert" className="text-sm text-vel-danger">
            {refusalText(templates.error, "No se pudieron cargar las plantillas.")}
          </p>
        )}
        <ul className="grid gap-3 md:grid-cols-2">
          {(templates.data ?? []).map((t) => (
            <li key={t.id}>
              <button
                type="button"
                aria-pressed={chosen?.id === t.id}
                className={`w-full rounded-xl border p-4 text-left ${chosen?.id === t.id ? "ring-2 ring-cyan-500" : ""}`}
                onClick={() => setChosen(t)}
              >
                <span className="block font-semibold">{t.name}</span>
                <span className="block text-sm opacity-70">{t.description}</span>
                <span className="block text-xs opacity-60">{plural(t.params.length)}</span>
              </button>
            </li>
          ))}
        </ul>
        {chosen && (
          <TemplateForm
            key={chosen.id}
            template={chosen}
            api={api}
            onCreated={(agent) => {
              onCreated(agent);
              setTrial(agent);
            }}
          />
        )}
      </section>
    </>
  );
}

function TemplateForm({
  template,
  api,
  onCreated,
}: {
  template: AgentTemplate;
  api: ClassicAgentsApi;
  onCreated(agent: ClassicAgent): void;
}) {
  const [values, setValues] = useState<Record<string, string>>(() =>
    Object.fromEntries(template.params.map((p) => [p.name, p.default])),
  );
  const [errors, setErrors] = useState<Record<string, string>>({});
  const creating = useBusyAction();
  const { busy } = creating;
  const said = creating.failure ?? "";

  const submit = () => {
    const found: Record<string, string> = {};
    for (const param of template.params) {
      const fault = paramError(param, values[param.name] ?? "");
      if (fault) found[param.name] = fault;
    }
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    void creating.run(async () => {
      let made: ClassicAgent;
      try {
        made = await api.fromTemplate(template.id, templateParams(template.params, values));
      } catch (error) {
        return refusalText(error, "No se pudo crear el agente.");
      }
      onCreated(made);
      return null;
    });
  };

  return (
    <form
      aria-label={`Parámetros de ${template.name}`}
      className="space-y-3 rounded-xl border p-4"
      onSubmit={(e) => {
        e.preventDefault();
        submit();
      }}
    >
      <p className="font-semibold">{template.name}</p>
      {template.params.map((param) => (
        <ParamField
          key={param.name}
          param={param}
          value={values[param.name] ?? ""}
          error={errors[param.name]}
          onChange={(value) => setValues((v) => ({ ...v, [param.name]: value }))}
        />
      ))}
      {said && (
        <p role="alert" className="text-sm text-vel-danger">
          {said}
        </p>
      )}
      <button
        type="submit"
        className="rounded-lg bg-cyan-700 px-3 py-2 text-sm text-white disabled:opacity-50"
        disabled={busy}
      >
        Probar antes de activar
      </button>
      <p className="text-xs opacity-70">
        Se crea pausado; se activa solo si la prueba te convence.
      </p>
    </form>
  );
}

function ParamField({
  param,
  value,
  error,
  onChange,
}: {
  param: TemplateParam;
  value: string;
  error: string | undefined;
  onChange(value: string): void;
}) {
  const id = `plantilla-${param.name}`;
  const help = PARAM_HELP[param.type];
  const select = param.type === "choice" || param.type === "channel";
  const reading = param.type === "cron" && value.trim() !== "" ? cronReading(value) : null;
  return (
    <div className="space-y-1 text-sm">
      <label htmlFor={id}>{param.required ? `${param.label} *` : param.label}</label>
      {select ? (
        <select id={id} className={FIELD} value={value} onChange={(e) => onChange(e.target.value)}>
          {!param.required && <option value="">(sin valor)</option>}
          {param.required && value === "" && <option value="" disabled />}
          {paramChoices(param).map((c) => (
            <option key={c} value={c}>
              {c}
            </option>
          ))}
        </select>
      ) : (
        <input
          id={id}
          className={`${FIELD} ${param.type === "cron" ? "font-mono" : ""}`}
          inputMode={param.type === "int" ? "numeric" : undefined}
          placeholder={param.default}
          value={value}
          aria-invalid={error ? true : undefined}
          onChange={(e) => onChange(e.target.value)}
        />
      )}
      {param.type === "cron" && value.trim() !== "" && (
        <p className="text-xs">{reading ?? "Expresión no reconocida"}</p>
      )}
      {help && <p className="text-xs opacity-70">{help}</p>}
      {error && <p className="text-xs text-vel-danger">{error}</p>}
    </div>
  );
}
