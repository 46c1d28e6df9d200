// The classic list of an agent's last 20 runs; a run opens in place.
import { ThumbsDown, ThumbsUp } from "lucide-react";
import { useState } from "react";
import type { AgentRecord } from "../../api";
import { runStartText } from "../rules";
import type { RunsApi } from "../runsApi";
import { listDuration, listStatus, listStatusLabel } from "../trace";
import { usePoll } from "../usePoll";
import { RunDetail } from "./RunDetail";

export const CLASSIC_RUNS_PAGE = 20;

const STATUS_CLASS = {
  success: "text-green-700",
  error: "text-red-700",
  running: "text-blue-700",
  cancelled: "text-gray-600",
} as const;

export interface RunListProps {
  agent: AgentRecord;
  api: RunsApi;
  onTestAdded?(): void;
}

export function RunList({ agent, api, onTestAdded }: RunListProps) {
  const { data, error } = usePoll(
    ["runs", agent.id, CLASSIC_RUNS_PAGE, 0],
    () => api.runs(agent.id, CLASSIC_RUNS_PAGE, 0),
    null,
    api,
  );
  const [opened, setOpened] = useState<string | null>(null);
  const runs = data?.runs ?? [];
  return (
    <section aria-label="Ejecuciones" className="space-y-1">
      {error && <p className="text-xs text-red-700">{error}</p>}
      <ul className="space-y-1">
        {runs.map((run) => (
          <li key={run.id} className="rounded border">
            <button
              type="button"
              className="flex w-full flex-wrap items-center gap-2 p-2 text-left text-sm"
              aria-expanded={opened === run.id}
              onClick={() => setOpened(opened === run.id ? null : run.id)}
            >
              <span className={STATUS_CLASS[listStatus(run.status)]}>
                {listStatusLabel(run.status)}
              </span>
              <span className="flex-1 truncate">{run.input_text || "(sin entrada)"}</span>
              {run.rating === "up" && <ThumbsUp size={14} aria-label="Buena" />}
              {run.rating === "down" && <ThumbsDown size={14} aria-label="Mala" />}
              {run.parent_run_id && (
                <span
                  className="text-xs"
                  title={`Invocado por otro agente (run ${run.parent_run_id})`}
                >
                  invocado por otro agente
                </span>
              )}
              {run.cancel_reason && <span className="text-xs">{run.cancel_reason}</span>}
              {run.spec_version !== null && (
                <span className="text-xs" title="Versión del spec con la que corrió">
                  v{run.spec_version}
                </span>
              )}
              <span className="text-xs">{listDuration(run.duration_ms)}</span>
              <span className="text-xs">{runStartText(run.started_at)}</span>
              <span className="text-xs opacity-70">{run.trigger}</span>
            </button>
            {opened === run.id && (
              <RunDetail agent={agent} run={run} api={api} onTestAdded={onTestAdded} />
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}
