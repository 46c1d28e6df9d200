// "Historial": the last 30 runs beside the one selected, shown as the recipe of the version it ran
// with what each step did, its input and error, and what the owner can do with it.
import { useEffect, useMemo, useRef, useState } from "react";
import { useBoxQuery } from "../../shell/kit";
import { V3Loading } from "../../shell/v3kit";
import type { AgentRun, SpecVersion } from "../runs/records";
import { triggerLabel } from "../runs/rules";
import { nodeRunOutcomes } from "../runs/trace";
import { V3RunActions } from "../runs/v3/V3RunActions";
import type { AgentsKit } from "./AgentsPage";
import { buildRecipe } from "./recipe";
import { RecipeView } from "./RecipeView";
import { durationText, stripTone, whenText } from "./texts";
import type { V3Agent } from "./v3AgentsApi";

const HISTORY_RUNS = 30;

const cut = (value: string, n: number) => (value.length > n ? `${value.slice(0, n - 1)}…` : value);

/** The line each top-level step's run left, by step id. */
export function outcomesByStep(run: AgentRun): Map<string, string> {
  const steps = run.node_runs ?? [];
  const lines = nodeRunOutcomes(steps);
  return new Map(steps.map((step, i) => [step.node_id, lines[i]] as const));
}

const startText = (iso: string) => {
  const at = new Date(iso);
  return Number.isNaN(at.getTime())
    ? ""
    : at.toLocaleString("es-MX", { dateStyle: "medium", timeStyle: "short" });
};

function listLabel(run: AgentRun): string {
  if (run.status === "waiting_approval") return "Espera tu aprobación";
  if (run.status === "cancelled") return "Se canceló";
  return triggerLabel(run.trigger);
}

export interface ViewHistoryProps {
  kit: AgentsKit;
  agent: V3Agent;
  /** Bumped when a run started here: the list is read again and the newest opens. */
  round: number;
  onTestMade(): void;
}

const NO_RUNS: AgentRun[] = [];
const NO_VERSIONS: SpecVersion[] = [];

export function ViewHistory({ kit, agent, round, onTestMade }: ViewHistoryProps) {
  const [selected, setSelected] = useState<string | null>(null);

  // Read again on each round; what is shown stays until the new answer lands.
  const runsRead = useBoxQuery({
    key: ["agents", "runs", agent.id, HISTORY_RUNS, round],
    source: kit.runs,
    keepPrevious: true,
    read: async () => (await kit.runs.runs(agent.id, HISTORY_RUNS)).runs,
  });
  const versionsRead = useBoxQuery({
    key: ["agents", "versions", agent.id, "round", round],
    source: kit.runs,
    keepPrevious: true,
    read: () => kit.runs.versions(agent.id),
  });
  const listed = runsRead.isPlaceholderData ? undefined : runsRead.data;
  const runs = runsRead.isError ? NO_RUNS : (runsRead.data ?? null);
  const versions = versionsRead.data ?? NO_VERSIONS;
  useEffect(() => {
    if (listed) setSelected(listed[0]?.id ?? null);
  }, [listed]);

  const detailRead = useBoxQuery({
    key: ["agents", "run", agent.id, selected],
    source: kit.runs,
    enabled: selected !== null,
    read: () => kit.runs.run(agent.id, selected ?? ""),
  });
  const tell = useRef(kit.avisa);
  tell.current = kit.avisa;
  useEffect(() => {
    if (detailRead.error) tell.current("No pude abrir esa ejecución", { cls: "mal" });
  }, [detailRead.error]);
  const detail: AgentRun | "loading" | "failed" | null = !selected
    ? null
    : detailRead.isFetching || detailRead.isPending
      ? "loading"
      : detailRead.isError
        ? "failed"
        : detailRead.data;

  const opened = detail !== null && typeof detail === "object" ? detail : null;
  const spec = useMemo(() => {
    if (!opened) return null;
    const version = versions.find((v) => v.version === opened.spec_version);
    return version?.spec ?? agent.spec;
  }, [agent.spec, opened, versions]);

  if (runs === null) return <V3Loading />;
  if (runs.length === 0)
    return (
      <p className="ag3-note">
        Todavía no ha corrido. Cuando corra, aquí ves qué hizo en cada paso.
      </p>
    );

  const firstLine = opened
    ? `${startText(opened.started_at)} · ${triggerLabel(opened.trigger)}${
        opened.input_text ? `\n«${cut(opened.input_text, 200)}»` : ""
      }`
    : "";

  return (
    <div className="ag3-history">
      <ul className="ag3-runs" aria-label="Ejecuciones">
        {runs.map((run) => (
          <li key={run.id}>
            <button
              type="button"
              aria-pressed={run.id === selected}
              className={run.id === selected ? "ag3-run on" : "ag3-run"}
              onClick={() => setSelected(run.id)}
            >
              <span className={`ag3-slot ${stripTone(run.status)}`} aria-hidden />
              <span>{whenText(run.started_at, Date.now())}</span>
              <span className="ag3-note">{listLabel(run)}</span>
              <span className="ag3-note">{durationText(run.duration_ms)}</span>
            </button>
          </li>
        ))}
      </ul>
      <div className="ag3-run-detail">
        {detail === "loading" && <p className="ag3-note">Abriendo la ejecución…</p>}
        {detail === "failed" && <p className="ag3-note">No pude abrir esa ejecución</p>}
        {opened && spec && (
          <>
            <RecipeView
              recipe={buildRecipe(spec, kit.catalog.tipos, kit.catalog.tools, kit.agente)}
              agente={kit.agente}
              outcomes={outcomesByStep(opened)}
              activo={opened.waiting_node || undefined}
              primeraLinea={firstLine}
            />
            {opened.error && (
              <p className="ag3-card-error" role="status">
                {cut(opened.error, 240)}
              </p>
            )}
            <V3RunActions
              key={opened.id}
              agentId={agent.id}
              run={opened}
              api={kit.runs}
              avisa={kit.avisa}
              onTestMade={onTestMade}
            />
          </>
        )}
      </div>
    </div>
  );
}
