// The classic approvals tab: every run stopped at an approval step across agents, answered here,
// and below the approvals that expired without an answer.
import { useState } from "react";
import type { AgentRun } from "../records";
import { isExpiredClassic, relativeAgo, runStartText } from "../rules";
import type { RunsApi } from "../runsApi";
import { CANCELLED_EVERY_MS, useCancelledRuns, useWaitingRuns } from "../usePoll";
import { JsonBlock } from "./RunTrace";

export const CLASSIC_CANCELLED_LIMIT = 20;

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

function WaitingRun({
  run,
  answer,
  onAnswer,
}: {
  run: AgentRun;
  answer?: string;
  onAnswer(approved: boolean): void;
}) {
  return (
    <li className="space-y-1 rounded border p-2" aria-label={`Aprobación de ${run.agent_name}`}>
      <div className="flex flex-wrap gap-2 text-sm">
        <span className="font-medium">{run.agent_name}</span>
        <span className="text-xs">nodo {run.waiting_node}</span>
        <span className="text-xs opacity-70">{runStartText(run.started_at)}</span>
      </div>
      <details open>
        <summary className="cursor-pointer text-xs">Lo que se va a hacer</summary>
        <JsonBlock value={run.pending_input} />
      </details>
      {answer ? (
        <p className="text-sm">{answer}</p>
      ) : (
        <div className="flex gap-2">
          <button
            type="button"
            className="rounded border px-2 text-sm"
            onClick={() => onAnswer(true)}
          >
            Aprobar
          </button>
          <button
            type="button"
            className="rounded border px-2 text-sm"
            onClick={() => onAnswer(false)}
          >
            Rechazar
          </button>
        </div>
      )}
    </li>
  );
}

export function ApprovalsTab({ api }: { api: RunsApi }) {
  const waiting = useWaitingRuns(api);
  const cancelled = useCancelledRuns(api, CLASSIC_CANCELLED_LIMIT, CANCELLED_EVERY_MS);
  const [answered, setAnswered] = useState<Map<string, { run: AgentRun; text: string }>>(new Map());
  const now = Date.now();

  const answer = (run: AgentRun, approved: boolean) =>
    api
      .approveClassic(run.agent_id, run.id, approved)
      .then(
        (after) => `${approved ? `Aprobado; el run terminó en ${after.status}.` : "Rechazado."}`,
        (error: unknown) => message(error),
      )
      .then((text) => setAnswered((all) => new Map(all).set(run.id, { run, text })));

  const open = (waiting.data ?? []).filter((run) => !answered.has(run.id));
  const shown = [...[...answered.values()].map((a) => a.run), ...open];
  const expired = (cancelled.data ?? []).filter(isExpiredClassic);
  const count = waiting.data?.length ?? 0;

  return (
    <section aria-label="Aprobaciones" className="space-y-2">
      <h3 className="flex items-center gap-2 font-semibold">
        Aprobaciones
        {count > 0 && (
          <span
            aria-label={`${count} por aprobar`}
            className="rounded-full bg-amber-500 px-2 text-xs text-white"
          >
            {count}
          </span>
        )}
      </h3>
      <p className="text-xs opacity-70">
        Runs detenidos en un nodo de aprobación. Lo que apruebes sale con su nombre al siguiente
        paso.
      </p>
      {shown.length === 0 ? (
        <p className="text-sm">Nada pendiente de aprobar.</p>
      ) : (
        <ul className="space-y-1">
          {shown.map((run) => (
            <WaitingRun
              key={run.id}
              run={run}
              answer={answered.get(run.id)?.text}
              onAnswer={(approved) => void answer(run, approved)}
            />
          ))}
        </ul>
      )}
      {expired.length > 0 && (
        <div>
          <p className="text-sm font-medium">Vencidas</p>
          <ul className="text-xs">
            {expired.map((run) => (
              <li key={run.id}>
                {run.agent_name} · vencida {relativeAgo(run.cancelled_at || run.finished_at, now)} ·{" "}
                {runStartText(run.started_at)}
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
