// "Resumen": what went wrong last, four figures of the last 100 runs, and a run with the owner's
// own input.
import { useState } from "react";
import { useBoxQuery } from "../../shell/kit";
import { V3Button, V3Card } from "../../shell/v3kit";
import type { AgentRun } from "../runs/records";
import type { AgentsKit } from "./AgentsPage";
import { durationText, lastErrorText, ownRuns, whenText, type AgentState } from "./texts";
import type { V3Agent } from "./v3AgentsApi";

const SUMMARY_RUNS = 100;
const WEEK_MS = 7 * 86_400_000;

export interface SummaryFigures {
  week: number;
  failed: number;
  averageMs: number | null;
  last: string;
}

/** The figures of a list of runs (newest first) at `now`. */
export function summaryFigures(runs: readonly AgentRun[], now: number): SummaryFigures {
  const own = ownRuns(runs);
  const week = own.filter((r) => now - Date.parse(r.started_at) <= WEEK_MS);
  const timed = own.map((r) => r.duration_ms).filter((ms): ms is number => ms !== null);
  return {
    week: week.length,
    failed: week.filter((r) => r.status === "error").length,
    averageMs: timed.length > 0 ? timed.reduce((a, b) => a + b, 0) / timed.length : null,
    last: whenText(own[0]?.started_at, now),
  };
}

export interface ViewSummaryProps {
  kit: AgentsKit;
  agent: V3Agent;
  state: AgentState;
  /** The id of the agent's newest run: the figures are read again when it changes. */
  lastRunId: string;
  running: boolean;
  onRun(input: string): Promise<void>;
}

const NO_RUNS: AgentRun[] = [];

export function ViewSummary({ kit, agent, state, lastRunId, running, onRun }: ViewSummaryProps) {
  const [input, setInput] = useState("");
  // Read again after each run; a failed read shows no figures.
  const read = useBoxQuery({
    key: ["agents", "runs", agent.id, SUMMARY_RUNS, lastRunId],
    source: kit.runs,
    keepPrevious: true,
    read: async () => (await kit.runs.runs(agent.id, SUMMARY_RUNS)).runs,
  });
  const runs = read.isError ? NO_RUNS : (read.data ?? NO_RUNS);
  const figures = summaryFigures(runs, Date.now());
  const error = lastErrorText(agent.last_error, runs);
  const run = () => {
    if (running) return;
    void onRun(input.trim());
  };

  return (
    <>
      {state === "err" && (
        <div className="ag3-banner" role="alert">
          <p>{error.length > 200 ? `${error.slice(0, 199)}…` : error}</p>
          <p>Revisa el Historial para ver en qué paso se detuvo, o pídeme que lo diagnostique.</p>
        </div>
      )}
      <p className="ag3-desc">{agent.description || "Sin descripción."}</p>
      <dl className="ag3-counters">
        <div>
          <dt>ejecuciones esta semana</dt>
          <dd>{figures.week.toLocaleString("es-MX")}</dd>
        </div>
        <div>
          <dt>con error</dt>
          <dd>{figures.failed.toLocaleString("es-MX")}</dd>
        </div>
        <div>
          <dt>tarda en promedio</dt>
          <dd>{durationText(figures.averageMs)}</dd>
        </div>
        <div>
          <dt>última vez</dt>
          <dd>{figures.last}</dd>
        </div>
      </dl>
      <V3Card h="Pruébalo con tu propia entrada">
        <div className="ag3-row">
          <input
            className="cf-input"
            aria-label="Tu entrada"
            placeholder="Ej. el texto de un correo o una pregunta"
            value={input}
            onChange={(e) => setInput(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") run();
            }}
          />
          <V3Button t="Correr" disabled={running} onClick={run} />
        </div>
        <p className="ag3-note">
          Corre de verdad: si el agente manda algo, lo manda. Para probar sin enviar nada, usa
          Pruebas.
        </p>
      </V3Card>
    </>
  );
}
