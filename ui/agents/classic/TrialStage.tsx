// The trial of an agent made paused from a template or a description: run it as often as wanted,
// see the result and its trace, then switch it on.
import { useState } from "react";
import { readRun, type AgentRun } from "../runs/records";
import type { RunsApi } from "../runs/runsApi";
import { RunTrace } from "../runs/classic/RunTrace";
import { triggerType, type JsonObject } from "../spec";
import type { ClassicAgentsApi } from "./classicApi";
import type { ClassicAgent } from "./records";
import { refusalText } from "./Wizard";

export const SUCCESS_STATUSES: ReadonlySet<string> = new Set(["completed", "success"]);

/** A run answer read as a run; the box names a few fields its own way in this answer. */
export function readTrialRun(raw: JsonObject): AgentRun {
  return readRun({
    ...raw,
    id: raw.id ?? raw.run_id ?? "",
    output_text: raw.output_text ?? raw.output ?? "",
  });
}

export const isFileTrigger = (agent: ClassicAgent): boolean =>
  agent.spec !== null && triggerType(agent.spec) === "source_event";

export interface TrialStageProps {
  agent: ClassicAgent;
  api: ClassicAgentsApi;
  runsApi: RunsApi;
  onAdjust(): void;
  onActivated(agent: ClassicAgent): void;
  onDone(): void;
}

export function TrialStage({
  agent,
  api,
  runsApi,
  onAdjust,
  onActivated,
  onDone,
}: TrialStageProps) {
  const file = isFileTrigger(agent);
  const [input, setInput] = useState("");
  const [running, setRunning] = useState(false);
  const [run, setRun] = useState<AgentRun | null>(null);
  const [said, setSaid] = useState("");
  const [enabled, setEnabled] = useState(agent.is_enabled);
  const [activating, setActivating] = useState(false);

  const tryIt = () => {
    const body: JsonObject = file
      ? { input_text: "", inputs: { archivo: { rel_path: input.trim() } } }
      : { input_text: input };
    setRunning(true);
    setSaid("");
    api
      .run(agent.id, body)
      .then(
        (result) => setRun(readTrialRun(result.raw)),
        (error: unknown) => setSaid(refusalText(error, "Error al ejecutar")),
      )
      .finally(() => setRunning(false));
  };

  const activate = () => {
    setActivating(true);
    setSaid("");
    api
      .update(agent.id, { is_enabled: true })
      .then(
        (saved) => {
          setEnabled(true);
          onActivated(saved);
        },
        (error: unknown) => setSaid(refusalText(error, "No se pudo activar el agente.")),
      )
      .finally(() => setActivating(false));
  };

  const passed = run !== null && SUCCESS_STATUSES.has(run.status);
  return (
    <section aria-label="Prueba del agente" className="space-y-3 rounded-xl border p-4 text-sm">
      <header className="flex flex-wrap items-center gap-2">
        <h3 className="flex-1 text-lg font-semibold">{agent.name}</h3>
        <button type="button" className="rounded-lg border px-3 py-1" onClick={onAdjust}>
          Ajustar
        </button>
      </header>
      <p>{enabled ? "Activado." : "Creado en pausa: pruébalo antes de activarlo."}</p>
      <label className="block space-y-1">
        <span>
          {file
            ? "Archivo de Mi Nube para la prueba (ruta relativa, p. ej. Negocio/PDFs/entrada/factura.pdf)"
            : "Texto de entrada (opcional)"}
        </span>
        <input
          className="w-full rounded-lg border bg-transparent px-3 py-2"
          value={input}
          onChange={(e) => setInput(e.target.value)}
        />
      </label>
      <button
        type="button"
        className="rounded-lg bg-cyan-700 px-3 py-2 text-white disabled:opacity-50"
        disabled={running || (file && input.trim() === "")}
        onClick={tryIt}
      >
        {running ? "Probando..." : run ? "Probar de nuevo" : "Probar"}
      </button>
      {said && (
        <p role="alert" className="text-vel-danger">
          {said}
        </p>
      )}
      {run && (
        <div aria-label="Resultado de la prueba" role="region" className="space-y-2">
          <p className="font-medium">Resultado de la prueba</p>
          <p>Estado: {run.status || "—"}</p>
          {run.output_text && (
            <pre className="whitespace-pre-wrap rounded-lg bg-black/5 p-2">{run.output_text}</pre>
          )}
          {run.error && <p className="text-vel-danger">{run.error}</p>}
          <RunTrace run={run} api={runsApi} />
        </div>
      )}
      {!enabled && (
        <div className="space-y-1">
          {run && (
            <p className="text-xs">
              {passed
                ? "La prueba salió bien."
                : "La prueba no salió bien: ajusta los parámetros o activa bajo tu criterio."}
            </p>
          )}
          <button
            type="button"
            className="rounded-lg border px-3 py-2 disabled:opacity-50"
            disabled={activating}
            onClick={activate}
          >
            Activar
          </button>
        </div>
      )}
      {enabled && (
        <button type="button" className="rounded-lg border px-3 py-2" onClick={onDone}>
          Ir a Agentes
        </button>
      )}
    </section>
  );
}
