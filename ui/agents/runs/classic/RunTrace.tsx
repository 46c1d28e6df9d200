// The step trace of one run in the classic design: totals, each step with its badge, map elements
// under their map, and the runs that "agent.call" steps started, loaded and nested on demand. Every
// value the box sent is shown as text.
import { useState } from "react";
import type { AgentRun, NodeRun, RunLog } from "../records";
import type { RunsApi } from "../runsApi";
import {
  childRunOf,
  groupNodeRuns,
  isWaiting,
  NO_TRACE_TEXT,
  runTotals,
  runTotalsParts,
  traceBadge,
  traceDuration,
  traceStatus,
  type MapGroup,
} from "../trace";

const BADGE_CLASS: Record<string, string> = {
  success: "bg-green-100 text-green-800",
  error: "bg-red-100 text-red-800",
  skipped: "bg-gray-100 text-gray-600",
  waiting: "bg-amber-100 text-amber-800",
  running: "bg-blue-100 text-blue-800",
};

export function TraceBadge({ status }: { status: string }) {
  return (
    <span className={`rounded px-1.5 text-xs ${BADGE_CLASS[traceStatus(status)]}`}>
      {traceBadge(status)}
    </span>
  );
}

const isEmpty = (value: unknown) =>
  value === null ||
  value === undefined ||
  value === "" ||
  (Array.isArray(value) && value.length === 0) ||
  (typeof value === "object" && value !== null && Object.keys(value).length === 0);

/** A value of the box as text: texts as they are, anything else as indented JSON. */
export function JsonBlock({ value }: { value: unknown }) {
  if (isEmpty(value)) return <p className="text-xs opacity-60">vacío</p>;
  return (
    <pre className="max-h-64 overflow-auto whitespace-pre-wrap rounded bg-black/5 p-2 text-xs">
      {typeof value === "string" ? value : JSON.stringify(value, null, 2)}
    </pre>
  );
}

function TraceLogs({ logs }: { logs: RunLog[] }) {
  return (
    <details>
      <summary className="cursor-pointer text-xs">Logs ({logs.length})</summary>
      <ul className="text-xs">
        {logs.map((line, i) => (
          <li key={i}>
            <span className="opacity-60">{line.ts.slice(11, 19)}</span> {line.msg}
          </li>
        ))}
      </ul>
    </details>
  );
}

function ChildRun({ step, api }: { step: NodeRun; api: RunsApi }) {
  const child = childRunOf(step);
  const [state, setState] = useState<
    | { type: "idle" }
    | { type: "loading" }
    | { type: "shown"; run: AgentRun }
    | { type: "failed"; error: string }
  >({ type: "idle" });
  if (!child) return null;
  const open = () => {
    if (state.type === "shown") return setState({ type: "idle" });
    setState({ type: "loading" });
    api.run(child.agentId, child.runId).then(
      (run) => setState({ type: "shown", run }),
      (error: unknown) =>
        setState({ type: "failed", error: error instanceof Error ? error.message : String(error) }),
    );
  };
  return (
    <div>
      <button type="button" className="text-xs text-blue-700 underline" onClick={open}>
        {` run hijo ${child.runId.slice(0, 8)} · ${child.status}${child.tainted ? " · contaminado" : ""}`}
      </button>
      {state.type === "loading" && <p className="text-xs">Cargando trazas…</p>}
      {state.type === "failed" && (
        <p role="alert" className="text-xs text-red-700">
          {state.error}
        </p>
      )}
      {state.type === "shown" && (
        <div className="ml-4 border-l pl-2">
          <RunTrace run={state.run} api={api} />
        </div>
      )}
    </div>
  );
}

function TraceStep({ step, api }: { step: NodeRun; api: RunsApi }) {
  return (
    <li className="space-y-1 rounded border p-2" aria-label={`Paso ${step.node_id}`}>
      <div className="flex flex-wrap items-center gap-2 text-sm">
        <span className="font-mono">{step.node_id}</span>
        <span className="text-xs opacity-70">{step.node_type}</span>
        <TraceBadge status={step.status} />
        <span className="text-xs">{traceDuration(step.duration_ms)}</span>
        {step.tokens > 0 && <span className="text-xs">{step.tokens} tok</span>}
      </div>
      {step.error && <p className="text-xs text-red-700">{step.error}</p>}
      <ChildRun step={step} api={api} />
      <details>
        <summary className="cursor-pointer text-xs">Entrada</summary>
        <JsonBlock value={step.input} />
      </details>
      <details open={traceStatus(step.status) === "waiting"}>
        <summary className="cursor-pointer text-xs">Salida</summary>
        <JsonBlock value={step.output} />
      </details>
      <TraceLogs logs={step.logs} />
    </li>
  );
}

function TraceMap({ group, api }: { group: MapGroup; api: RunsApi }) {
  const n = group.elements.length;
  return (
    <li className="space-y-1 rounded border p-2" aria-label={`Map ${group.mapId}`}>
      <div className="flex items-center gap-2 text-sm">
        <span className="font-mono">{group.mapId}</span>
        <span className="text-xs opacity-70">{`map · ${n} elemento${n === 1 ? "" : "s"}`}</span>
        {group.own && <TraceBadge status={group.own.status} />}
      </div>
      {group.elements.map((element) => (
        <div key={element.index} className="ml-3">
          <p className="text-xs font-medium">elemento {element.index}</p>
          <ul className="space-y-1">
            {element.runs.map((step) => (
              <TraceStep key={step.id} step={step} api={api} />
            ))}
          </ul>
        </div>
      ))}
    </li>
  );
}

export interface RunTraceProps {
  run: AgentRun;
  api: RunsApi;
}

export function RunTrace({ run, api }: RunTraceProps) {
  const steps = run.node_runs ?? [];
  if (steps.length === 0) return <p className="text-sm opacity-70">{NO_TRACE_TEXT}</p>;
  return (
    <div className="space-y-2">
      <p className="text-xs">{runTotalsParts(runTotals(steps), isWaiting(run)).join(" · ")}</p>
      <ul className="space-y-1">
        {groupNodeRuns(steps).map((entry) =>
          entry.type === "map" ? (
            <TraceMap key={`map-${entry.mapId}`} group={entry} api={api} />
          ) : (
            <TraceStep key={entry.run.id} step={entry.run} api={api} />
          ),
        )}
      </ul>
    </div>
  );
}
