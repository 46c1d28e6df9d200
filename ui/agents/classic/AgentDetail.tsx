// One agent opened: its header with the run, stop, pause and edit buttons, and its tabs. The
// publication tabs belong to another area and come in through `mounts`.
import { ArrowLeft, Pause, Play } from "lucide-react";
import { lazy, Suspense, useState, type ComponentType } from "react";
import { KillButton } from "../runs/classic/Controls";
import { PromptSuggestion } from "../runs/classic/PromptSuggestion";
import { RunList } from "../runs/classic/RunList";
import { RunTrace } from "../runs/classic/RunTrace";
import { TestsView } from "../runs/classic/TestsView";
import { VersionsView } from "../runs/classic/VersionsView";
import type { RunsApi } from "../runs/runsApi";
import { usePoll } from "../runs/usePoll";
import { triggerType } from "../spec";
import type { ClassicAgentsApi } from "./classicApi";
import { ConfigurationTab, SummaryTab, type Speech } from "./DetailTabs";
import { AgentIcon } from "./icons";
import { readClassicAgent, type ClassicAgent } from "./records";
import { graphBanner, needsGraph } from "./rules";
import { readTrialRun } from "./TrialStage";

/** What a publication tab is handed: the agent, and a way to show it changed. */
export interface AgentTabProps {
  agent: ClassicAgent;
  onChanged(agent: ClassicAgent): void;
  /** Reads the agents again, this one among them (a webhook changes the agent's trigger). */
  onReload(): void;
}

export interface ClassicAgentsMounts {
  /** The tab "Publicar" of a spec agent with a chat trigger. */
  PublishTab?: ComponentType<AgentTabProps>;
  /** The tab "API". */
  ApiTab?: ComponentType<AgentTabProps>;
  /** The tab shell's "Conectores". */
  ConnectorsTab?: ComponentType<{ dark: boolean }>;
}

// The graph editor brings React Flow and js-yaml; they load when the tab "Grafo" first opens.
const SpecGraphEditor = lazy(() => import("../SpecGraphEditor"));

type TabId = "summary" | "history" | "versions" | "graph" | "tests" | "publish" | "api" | "config";

export interface AgentDetailProps {
  agent: ClassicAgent;
  api: ClassicAgentsApi;
  runsApi: RunsApi;
  mounts: ClassicAgentsMounts;
  speech: Speech;
  onBack(): void;
  onEdit(agent: ClassicAgent): void;
  onChanged(agent: ClassicAgent): void;
  onReload(): void;
}

export function AgentDetail(props: AgentDetailProps) {
  const { agent, api, runsApi, mounts, onBack, onEdit, onChanged } = props;
  const [tab, setTab] = useState<TabId>("summary");
  const [said, setSaid] = useState("");
  const [runToken, setRunToken] = useState(0);
  const spec = agent.spec;
  const graphOnly = needsGraph(spec);
  const runs = usePoll(
    ["runs", agent.id, 1, 0, agent.run_count],
    () => runsApi.runs(agent.id, 1, 0),
    null,
    runsApi,
  );
  const tests = usePoll(
    ["tests", agent.id, agent.updated_at],
    () => (spec ? runsApi.tests(agent.id) : Promise.resolve({ tests: [], runs: [] })),
    null,
    runsApi,
  );

  const toggle = () =>
    api
      .update(agent.id, { is_enabled: !agent.is_enabled })
      .then(onChanged, (error: unknown) =>
        setSaid(error instanceof Error ? error.message : String(error)),
      );

  const tabs: { id: TabId; label: string; shown: boolean }[] = [
    { id: "summary", label: "Resumen", shown: true },
    {
      id: "history",
      label: runs.data ? `Historial (${runs.data.total})` : "Historial",
      shown: true,
    },
    { id: "versions", label: "Versiones", shown: spec !== null },
    { id: "graph", label: "Grafo", shown: spec !== null },
    {
      id: "tests",
      label: tests.data ? `Pruebas (${tests.data.tests.length})` : "Pruebas",
      shown: spec !== null,
    },
    { id: "publish", label: "Publicar", shown: spec !== null && triggerType(spec) === "chat" },
    { id: "api", label: "API", shown: true },
    { id: "config", label: "Configuración", shown: true },
  ];
  const Publish = mounts.PublishTab;
  const Api = mounts.ApiTab;

  return (
    <section aria-label={`Agente ${agent.name}`} className="space-y-4">
      <header className="flex flex-wrap items-center gap-3">
        <button
          type="button"
          aria-label="Volver"
          className="rounded-lg border p-2"
          onClick={onBack}
        >
          <ArrowLeft size={16} aria-hidden />
        </button>
        <AgentIcon icon={agent.icon} color={agent.color} size={24} />
        <div className="min-w-0 flex-1">
          <h2 className="truncate text-xl font-semibold">{agent.name}</h2>
          <p className="truncate text-sm opacity-70">{agent.description || "Sin descripción"}</p>
        </div>
        {agent.is_enabled && (
          <button
            type="button"
            className="flex items-center gap-1 rounded-lg bg-cyan-700 px-3 py-2 text-sm text-white"
            onClick={() => {
              setTab("summary");
              setRunToken((n) => n + 1);
            }}
          >
            <Play size={14} aria-hidden /> Ejecutar
          </button>
        )}
        <KillButton agentId={agent.id} api={runsApi} onStopped={props.onReload} />
        <button
          type="button"
          className="flex items-center gap-1 rounded-lg border px-3 py-2 text-sm"
          onClick={() => void toggle()}
        >
          {agent.is_enabled ? <Pause size={14} aria-hidden /> : <Play size={14} aria-hidden />}
          {agent.is_enabled ? "Pausar" : "Activar"}
        </button>
        {graphOnly && spec ? (
          <button
            type="button"
            className="rounded-lg border px-3 py-2 text-sm"
            onClick={() => setTab("graph")}
          >
            Editar grafo
          </button>
        ) : (
          <button
            type="button"
            className="rounded-lg border px-3 py-2 text-sm"
            onClick={() => onEdit(agent)}
          >
            Editar
          </button>
        )}
      </header>
      {said && (
        <p role="alert" className="text-sm text-vel-danger">
          {said}
        </p>
      )}
      {graphOnly && spec && (
        <p className="rounded-lg bg-amber-500/10 p-2 text-sm">{graphBanner(spec)}</p>
      )}
      <nav aria-label="Pestañas del agente" className="flex flex-wrap gap-1 border-b">
        {tabs
          .filter((t) => t.shown)
          .map((t) => (
            <button
              key={t.id}
              type="button"
              aria-current={tab === t.id ? "page" : undefined}
              className={`px-3 py-2 text-sm ${tab === t.id ? "border-b-2 border-cyan-600 font-medium" : "opacity-70"}`}
              onClick={() => setTab(t.id)}
            >
              {t.label}
            </button>
          ))}
      </nav>
      {tab === "summary" && (
        <SummaryTab
          agent={agent}
          api={api}
          runsApi={runsApi}
          speech={props.speech}
          runToken={runToken}
          onRan={props.onReload}
        />
      )}
      {tab === "history" && <RunList agent={agent} api={runsApi} onTestAdded={tests.reload} />}
      {tab === "versions" && (
        <VersionsView
          agentId={agent.id}
          api={runsApi}
          revision={agent.updated_at}
          onRestored={(record) => onChanged(readClassicAgent(record))}
        />
      )}
      {tab === "graph" && spec && (
        <Suspense fallback={<p className="text-sm opacity-70">Cargando editor...</p>}>
          <SpecGraphEditor
            agent={agent}
            onSaved={(record) => onChanged(readClassicAgent(record))}
            renderRunTrace={(run) => <RunTrace run={readTrialRun(run.raw)} api={runsApi} />}
            renderPromptSlot={(step, current) => (
              <PromptSuggestion
                agentId={agent.id}
                step={step}
                spec={current}
                api={runsApi}
                onSaved={(record) => onChanged(readClassicAgent(record))}
              />
            )}
          />
        </Suspense>
      )}
      {tab === "tests" && <TestsView agentId={agent.id} api={runsApi} />}
      {tab === "publish" &&
        (Publish ? (
          <Publish agent={agent} onChanged={onChanged} onReload={props.onReload} />
        ) : (
          <p className="font-mono text-sm opacity-70">PublishTab</p>
        ))}
      {tab === "api" &&
        (Api ? (
          <Api agent={agent} onChanged={onChanged} onReload={props.onReload} />
        ) : (
          <p className="font-mono text-sm opacity-70">ApiTab</p>
        ))}
      {tab === "config" && <ConfigurationTab agent={agent} api={api} />}
    </section>
  );
}
