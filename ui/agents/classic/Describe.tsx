// The tab "Describir": the user says in words what the agent should do, the box's model proposes
// a spec, and the user reviews and edits its steps before trying the agent, paused.
import { useEffect, useMemo, useState } from "react";
import { AgentsApiError, createSpecApi, type SpecApi } from "../api";
import { useSpecCatalogues } from "../catalogues";
import type { ReplyIssue } from "../errors";
import { removeStep, renameSpec } from "../edit";
import { issueLine } from "../kinds";
import { createLiveValidator, type ValidationTimers } from "../liveValidation";
import type { RunsApi } from "../runs/runsApi";
import type { AgentSpec, SpecIssue } from "../spec";
import { SpecGraphPreview } from "../SpecGraphPreview";
import { StepEditor } from "../StepEditor";
import { DESCRIBE_OUTPUTS } from "./choices";
import type { ClassicAgentsApi } from "./classicApi";
import { useBusyAction } from "../../shell/kit";
import type { Proposal } from "../records";
import type { ClassicAgent } from "./records";
import { describeHints, MIN_DESCRIPTION, proposalLine } from "./rules";
import { TrialStage } from "./TrialStage";
import { refusalText } from "./Wizard";

const FIELD = "w-full rounded-lg border bg-transparent px-3 py-2 text-sm";
const as = (severity: SpecIssue["severity"]) => (issues: ReplyIssue[]) =>
  issues.map((issue): SpecIssue => ({ ...issue, severity }));

export interface DescribeProps {
  api: ClassicAgentsApi;
  runsApi: RunsApi;
  specApi?: SpecApi;
  timers?: ValidationTimers;
  onCreated(agent: ClassicAgent): void;
  onDone(): void;
}

const defaultSpecApi = createSpecApi();

export function Describe({
  api,
  runsApi,
  specApi = defaultSpecApi,
  timers,
  onCreated,
  onDone,
}: DescribeProps) {
  const [description, setDescription] = useState("");
  const [hints, setHints] = useState({ table: "", folder: "", channel: "" });
  const proposing = useBusyAction();
  const { busy } = proposing;
  const said = proposing.failure ?? "";
  const [proposal, setProposal] = useState<Proposal | null>(null);
  const [trial, setTrial] = useState<ClassicAgent | null>(null);

  const propose = () => {
    if (description.trim().length < MIN_DESCRIPTION) {
      proposing.setFailure("Escribe al menos una frase.");
      return;
    }
    void proposing.run(async () => {
      try {
        setProposal(await api.propose(description.trim(), describeHints(hints)));
        return null;
      } catch (error) {
        return refusalText(error, "No se pudo proponer el agente.");
      }
    });
  };

  const stage = trial && (
    <TrialStage
      agent={trial}
      api={api}
      runsApi={runsApi}
      onAdjust={() => setTrial(null)}
      onActivated={onCreated}
      onDone={onDone}
    />
  );
  if (proposal)
    return (
      <>
        {stage}
        {/* Kept while the trial is open, so "Ajustar" comes back to the edited steps. */}
        <div hidden={trial !== null}>
          <Review
            proposal={proposal}
            api={api}
            specApi={specApi}
            timers={timers}
            onAgain={() => setProposal(null)}
            onCreated={(agent) => {
              onCreated(agent);
              setTrial(agent);
            }}
          />
        </div>
      </>
    );
  return (
    <section aria-label="Describir" className="max-w-3xl space-y-3 text-sm">
      <h3 className="text-lg font-semibold">Describe tu agente</h3>
      <p className="opacity-70">
        Cuéntale en español qué quieres que haga y cuándo. La IA propone los pasos; tú los revisas
        antes de probar.
      </p>
      <label className="block space-y-1">
        <span>Qué debe hacer</span>
        <textarea
          className={`${FIELD} min-h-28`}
          value={description}
          onChange={(e) => setDescription(e.target.value)}
        />
      </label>
      <div className="grid gap-2 sm:grid-cols-3">
        <label className="block space-y-1">
          <span>Tabla (opcional)</span>
          <input
            className={FIELD}
            value={hints.table}
            onChange={(e) => setHints({ ...hints, table: e.target.value })}
          />
        </label>
        <label className="block space-y-1">
          <span>Carpeta de Mi Nube (opcional)</span>
          <input
            className={FIELD}
            value={hints.folder}
            onChange={(e) => setHints({ ...hints, folder: e.target.value })}
          />
        </label>
        <label className="block space-y-1">
          <span>Salida (opcional)</span>
          <select
            className={FIELD}
            value={hints.channel}
            onChange={(e) => setHints({ ...hints, channel: e.target.value })}
          >
            {DESCRIBE_OUTPUTS.map((c) => (
              <option key={c} value={c}>
                {c === "" ? "(que lo decida la IA)" : c}
              </option>
            ))}
          </select>
        </label>
      </div>
      <p className="text-xs opacity-70">
        Lo que escribas aquí manda sobre la descripción: la IA no inventa nombres de tablas ni
        carpetas.
      </p>
      <div className="flex items-center gap-3">
        <button
          type="button"
          className="rounded-lg bg-cyan-700 px-3 py-2 text-white disabled:opacity-50"
          disabled={busy}
          onClick={propose}
        >
          Proponer agente
        </button>
        <span className="text-xs opacity-70" role="status">
          {busy ? "El modelo está proponiendo los pasos…" : "No se guarda nada todavía."}
        </span>
      </div>
      {said && (
        <p role="alert" className="text-vel-danger">
          {said}
        </p>
      )}
    </section>
  );
}

interface ReviewProps {
  proposal: Proposal;
  api: ClassicAgentsApi;
  specApi: SpecApi;
  timers?: ValidationTimers;
  onAgain(): void;
  onCreated(agent: ClassicAgent): void;
}

function Review({ proposal, api, specApi, timers, onAgain, onCreated }: ReviewProps) {
  const { nodeTypes } = useSpecCatalogues(specApi);
  const [spec, setSpec] = useState<AgentSpec>(proposal.spec);
  const [issues, setIssues] = useState<SpecIssue[]>(() => as("error")(proposal.issues));
  const [warnings, setWarnings] = useState<SpecIssue[]>(() => as("warn")(proposal.warnings));
  const [selected, setSelected] = useState<string | null>(null);
  const creating = useBusyAction();
  const { busy } = creating;
  const said = creating.failure ?? "";
  const setSaid = creating.setFailure;
  const name = typeof spec.metadata.name === "string" ? spec.metadata.name : "";

  const validator = useMemo(
    () =>
      createLiveValidator({
        validate: specApi.validate,
        timers,
        onOutcome(outcome) {
          if (outcome.type === "clean") {
            setIssues([]);
            setWarnings(outcome.warnings);
          } else if (outcome.type === "issues") setIssues(outcome.issues);
          else setSaid(outcome.message);
        },
      }),
    [specApi, timers, setSaid],
  );
  useEffect(() => () => validator.stop(), [validator]);

  const edit = (next: AgentSpec) => {
    setSpec(next);
    validator.edited(next);
  };

  const create = () => {
    void creating.run(async () => {
      let made: ClassicAgent;
      try {
        made = await api.createSpec(name.trim() || "Agente", spec);
      } catch (error) {
        if (error instanceof AgentsApiError && error.status === 422 && error.issues.length > 0)
          setIssues(as("error")(error.issues));
        return refusalText(error, "No se pudo crear el agente.");
      }
      onCreated(made);
      return null;
    });
  };

  const step = spec.graph.find((s) => s.id === selected);
  const blocked = issues.length > 0 || spec.graph.length === 0;
  return (
    <section aria-label="Revisión de la propuesta" className="space-y-3 text-sm">
      <button type="button" className="rounded-lg border px-3 py-1" onClick={onAgain}>
        Describir de nuevo
      </button>
      <label className="block max-w-md space-y-1">
        <span>Nombre del agente</span>
        <input
          className={FIELD}
          value={name}
          onChange={(e) => edit(renameSpec(spec, e.target.value))}
        />
      </label>
      <p>{proposalLine(proposal)}</p>
      <div className="overflow-auto rounded-xl border p-2">
        <SpecGraphPreview
          spec={spec}
          nodeTypes={nodeTypes}
          issues={issues}
          selected={selected}
          onSelect={setSelected}
        />
      </div>
      {[...issues, ...warnings].length > 0 && (
        <ul aria-label="Avisos de la propuesta" className="space-y-1">
          {[...issues, ...warnings].map((issue, i) => (
            <li key={`${issue.severity}-${i}`}>
              <button
                type="button"
                className={`text-left text-xs ${issue.severity === "error" ? "text-vel-danger" : "text-vel-warning"}`}
                onClick={() => issue.node && setSelected(issue.node)}
              >
                {issueLine(issue)}
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="grid gap-3 md:grid-cols-[14rem_1fr]">
        <ul aria-label="Pasos" className="space-y-1">
          {spec.graph.map((s) => (
            <li key={s.id}>
              <button
                type="button"
                aria-pressed={selected === s.id}
                className={`w-full rounded-lg border px-2 py-1 text-left ${selected === s.id ? "ring-2 ring-cyan-500" : ""}`}
                onClick={() => setSelected(s.id)}
              >
                {s.id} <span className="opacity-60">{s.node}</span>
              </button>
            </li>
          ))}
        </ul>
        <div>
          {step ? (
            <StepEditor
              spec={spec}
              step={step}
              type={nodeTypes.find((t) => t.name === step.node)}
              onChange={edit}
              onRemove={() => {
                setSelected(null);
                edit(removeStep(spec, step.id));
              }}
            />
          ) : (
            <p className="opacity-70">Elige un paso para ver su configuración.</p>
          )}
        </div>
      </div>
      {said && (
        <p role="alert" className="text-vel-danger">
          {said}
        </p>
      )}
      <button
        type="button"
        className="rounded-lg bg-cyan-700 px-3 py-2 text-white disabled:opacity-50"
        disabled={busy || blocked}
        onClick={create}
      >
        Probar antes de activar
      </button>
      {issues.length > 0 && (
        <p className="text-xs text-vel-danger">Corrige los errores marcados para poder probar.</p>
      )}
    </section>
  );
}
