// The classic design's agents tab: its inner tabs, the list kept here so every view updates the
// same agents, the wizard in the list's place, and an opened agent in place of the whole page.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useTtsQueue, useVoiceMuted } from "../../voice";
import { ApprovalsTab } from "../runs/classic/ApprovalsTab";
import { classicRunsApi, type RunsApi } from "../runs/runsApi";
import { useWaitingRuns } from "../runs/usePoll";
import { AgentDetail, type ClassicAgentsMounts } from "./AgentDetail";
import { AgentList } from "./AgentList";
import { createClassicAgentsApi, type ClassicAgentsApi } from "./classicApi";
import { Describe } from "./Describe";
import type { Speech } from "./DetailTabs";
import type { ClassicAgent } from "./records";
import { upsertAgent } from "./rules";
import { playSilentSound } from "./silentSound";
import { Tables } from "./Tables";
import { Templates } from "./Templates";
import { SUCCESS_STATUSES } from "./TrialStage";
import { Wizard } from "./Wizard";

type Tab = "agents" | "describe" | "templates" | "approvals" | "tables" | "connectors";

type View =
  | { type: "tabs" }
  | { type: "wizard"; agent: ClassicAgent | null }
  | { type: "detail"; id: string };

export interface ClassicAgentsTabProps {
  dark: boolean;
  mounts?: ClassicAgentsMounts;
  api?: ClassicAgentsApi;
  runsApi?: RunsApi;
  /** The speech of voice agents' results; the screen's own queue by default. */
  speech?: Speech;
}

const defaultApi = createClassicAgentsApi();
const defaultRunsApi = classicRunsApi();

function useScreenSpeech(): Speech {
  const muted = useVoiceMuted();
  const queue = useTtsQueue({ muted });
  const { play, stop } = queue;
  return useMemo(() => ({ speak: (text: string) => void play(text), stop }), [play, stop]);
}

export function ClassicAgentsTab(props: ClassicAgentsTabProps) {
  const speech = useScreenSpeech();
  return <AgentsTab {...props} speech={props.speech ?? speech} />;
}

function AgentsTab({
  dark,
  mounts = {},
  api = defaultApi,
  runsApi = defaultRunsApi,
  speech,
}: ClassicAgentsTabProps & { speech: Speech }) {
  const [tab, setTab] = useState<Tab>("agents");
  const [view, setView] = useState<View>({ type: "tabs" });
  const [agents, setAgents] = useState<ClassicAgent[]>([]);
  const [error, setError] = useState("");
  const [loading, setLoading] = useState(true);
  const [running, setRunning] = useState<ReadonlySet<string>>(new Set());
  const [now, setNow] = useState(() => Date.now());
  const waiting = useWaitingRuns(runsApi);

  const reload = useCallback(() => {
    setLoading(true);
    api
      .list()
      .then(
        (list) => {
          setAgents(list);
          setError("");
          setNow(Date.now());
        },
        // The cards already shown stay under the message.
        (failure: unknown) =>
          setError(failure instanceof Error ? failure.message : String(failure)),
      )
      .finally(() => setLoading(false));
  }, [api]);
  useEffect(reload, [reload]);

  const changed = (agent: ClassicAgent) => setAgents((list) => upsertAgent(list, agent));
  const backToList = () => {
    setView({ type: "tabs" });
    setTab("agents");
    reload();
  };

  const runFromCard = (agent: ClassicAgent) => {
    playSilentSound();
    setRunning((set) => new Set(set).add(agent.id));
    api
      .run(agent.id, { input_text: "" })
      .then(
        (result) => {
          if (
            agent.output_channel === "voice" &&
            SUCCESS_STATUSES.has(result.status) &&
            result.output
          )
            speech.speak(result.output);
        },
        // A card only stops spinning; the detail is where a failure is read.
        () => undefined,
      )
      .finally(() => {
        setRunning((set) => {
          const next = new Set(set);
          next.delete(agent.id);
          return next;
        });
        reload();
      });
  };

  const toggle = (agent: ClassicAgent) =>
    void api
      .update(agent.id, { is_enabled: !agent.is_enabled })
      .then(changed, (failure: unknown) =>
        setError(failure instanceof Error ? failure.message : String(failure)),
      );

  const remove = (agent: ClassicAgent) =>
    api.remove(agent.id).then(
      () => setAgents((list) => list.filter((a) => a.id !== agent.id)),
      (failure: unknown) => setError(failure instanceof Error ? failure.message : String(failure)),
    );

  const opened = view.type === "detail" ? agents.find((a) => a.id === view.id) : undefined;
  if (opened)
    return (
      <div className={`h-full overflow-y-auto p-6 ${dark ? "text-white" : "text-slate-900"}`}>
        <AgentDetail
          agent={opened}
          api={api}
          runsApi={runsApi}
          mounts={mounts}
          speech={speech}
          onBack={() => setView({ type: "tabs" })}
          onEdit={(agent) => {
            setTab("agents");
            setView({ type: "wizard", agent });
          }}
          onChanged={changed}
          onReload={reload}
        />
      </div>
    );

  const waitingCount = waiting.data?.length ?? 0;
  const TABS: { id: Tab; label: string }[] = [
    { id: "agents", label: "Agentes" },
    { id: "describe", label: "Describir" },
    { id: "templates", label: "Plantillas" },
    {
      id: "approvals",
      label: waitingCount > 0 ? `Aprobaciones (${waitingCount})` : "Aprobaciones",
    },
    { id: "tables", label: "Tablas" },
    { id: "connectors", label: "Conectores" },
  ];
  const Connectors = mounts.ConnectorsTab;
  return (
    // No `space-y-*` around the cards: its sibling rule would restyle every drawn card each time
    // a scroll takes one off the top of the list.
    <div className={`h-full overflow-y-auto p-6 ${dark ? "text-white" : "text-slate-900"}`}>
      <h1 className="text-2xl font-semibold">Agentes</h1>
      <nav aria-label="Secciones de agentes" className="mt-4 flex flex-wrap gap-1 border-b">
        {TABS.map((t) => (
          <button
            key={t.id}
            type="button"
            aria-current={tab === t.id ? "page" : undefined}
            className={`px-3 py-2 text-sm ${tab === t.id ? "border-b-2 border-cyan-600 font-medium" : "opacity-70"}`}
            onClick={() => {
              setTab(t.id);
              setView({ type: "tabs" });
            }}
          >
            {t.label}
          </button>
        ))}
      </nav>
      <div className="mt-4">
        {tab === "agents" &&
          (view.type === "wizard" ? (
            <Wizard
              agent={view.agent}
              api={api}
              onSaved={(agent) => {
                changed(agent);
                setView(view.agent ? { type: "detail", id: agent.id } : { type: "tabs" });
              }}
              onCancel={() =>
                setView(view.agent ? { type: "detail", id: view.agent.id } : { type: "tabs" })
              }
            />
          ) : (
            <AgentList
              agents={agents}
              error={error}
              loading={loading}
              running={running}
              runsApi={runsApi}
              now={now}
              onReload={reload}
              onNew={() => setView({ type: "wizard", agent: null })}
              onOpen={(agent) => setView({ type: "detail", id: agent.id })}
              onEdit={(agent) => setView({ type: "wizard", agent })}
              onRun={runFromCard}
              onToggle={toggle}
              onDelete={remove}
            />
          ))}
        {tab === "describe" && (
          <Describe api={api} runsApi={runsApi} onCreated={changed} onDone={backToList} />
        )}
        {tab === "templates" && (
          <Templates api={api} runsApi={runsApi} onCreated={changed} onDone={backToList} />
        )}
        {tab === "approvals" && <ApprovalsTab api={runsApi} />}
        {tab === "tables" && <Tables api={api} />}
        {tab === "connectors" &&
          (Connectors ? (
            <Connectors dark={dark} />
          ) : (
            <p className="font-mono text-sm opacity-70">ConnectorsTab</p>
          ))}
      </div>
    </div>
  );
}
