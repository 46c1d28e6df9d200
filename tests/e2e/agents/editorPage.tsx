// The graph editor of one fake-box agent on a page of its own, signed in with the given tokens, for
// the specs that drive the editor before a screen of the program places it. It writes down the
// records the editor reports after each save. Beside it, the pieces of runs, approvals, tests and
// versions of either design, inside the notifications provider as the app shells hold them.
import { QueryClientProvider } from "@tanstack/react-query";
import { useCallback, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import {
  ApprovalsTab,
  ClassicApiTab,
  ClassicConnectorsTab,
  ClassicPublishTab,
  classicRunsApi,
  createSpecApi,
  KillButton,
  MetricsTable,
  PauseAllHeader,
  PromptSuggestion,
  readRun,
  RunList,
  RunTrace,
  SpecGraphEditor,
  TestsView,
  useV3Pause,
  UsageToday,
  V3Approvals,
  V3ConnectorsTab,
  V3KeysTab,
  V3Kill,
  V3PauseAllButton,
  V3PausedBanner,
  V3PromptSuggestion,
  V3PublishTab,
  V3RunActions,
  V3Tests,
  V3Versions,
  VersionsView,
  v3RunsApi,
  type AgentRecord,
  type AgentRun,
} from "../../../ui/agents";
import { setSessionTokens } from "../../../ui/shell/client";
import { queryClient } from "../../../ui/shell/kit";
import { NotificationProvider } from "../../../ui/shell/notifications";
import { useV3Toasts } from "../../../ui/shell/v3kit";

export const saved: AgentRecord[] = [];

function EditorScreen({ first }: { first: AgentRecord }) {
  const [agent, setAgent] = useState(first);
  return (
    <main style={{ padding: 16 }}>
      <h1>{agent.name}</h1>
      <SpecGraphEditor
        agent={agent}
        onSaved={(record) => {
          saved.push(record);
          setAgent(record);
        }}
      />
    </main>
  );
}

async function signedIn(access: string, refresh: string): Promise<HTMLElement> {
  await setSessionTokens(access, refresh);
  const container = document.createElement("div");
  container.id = "editor";
  document.body.append(container);
  return container;
}

/** Signs in, reads the agent from the box and shows its editor. */
export async function mount(access: string, refresh: string, agentId: string): Promise<void> {
  const container = await signedIn(access, refresh);
  const agent = await createSpecApi().agent(agentId);
  createRoot(container).render(
    <QueryClientProvider client={queryClient}>
      <EditorScreen first={agent} />
    </QueryClientProvider>,
  );
}

const classicApi = classicRunsApi();
const v3Api = v3RunsApi();
const specApi = createSpecApi();

function ClassicRuns({ first }: { first: AgentRecord }) {
  const [agent, setAgent] = useState(first);
  const [promptSaid, setPromptSaid] = useState("");
  // A stop reads every piece of the agent's data again; a new version only the agent.
  const [round, setRound] = useState(0);
  const reread = () => void specApi.agent(agent.id).then(setAgent);
  const stopped = () =>
    void specApi.agent(agent.id).then((record) => {
      setAgent(record);
      setRound((n) => n + 1);
    });
  const replace = (record: AgentRecord) => {
    saved.push(record);
    setAgent(record);
  };
  return (
    <main style={{ padding: 16 }} key={round}>
      <PauseAllHeader api={classicApi} />
      <h1>{agent.name}</h1>
      <KillButton agentId={agent.id} api={classicApi} onStopped={stopped} />
      <UsageToday agentId={agent.id} api={classicApi} />
      <MetricsTable agentId={agent.id} api={classicApi} />
      <h2>Historial</h2>
      <RunList agent={agent} api={classicApi} onTestAdded={reread} />
      <h2>Pruebas</h2>
      <TestsView key={agent.updated_at} agentId={agent.id} api={classicApi} />
      <h2>Versiones</h2>
      <VersionsView
        agentId={agent.id}
        api={classicApi}
        onRestored={replace}
        revision={agent.updated_at}
      />
      <ApprovalsTab api={classicApi} />
      <h2>Grafo</h2>
      {promptSaid && <p role="status">{promptSaid}</p>}
      <SpecGraphEditor
        agent={agent}
        onSaved={replace}
        renderRunTrace={(run) => <RunTrace run={readRun(run.raw)} api={classicApi} />}
        renderPromptSlot={(step, spec) => (
          <PromptSuggestion
            agentId={agent.id}
            step={step}
            spec={spec}
            api={classicApi}
            onSaved={(record, said) => {
              replace(record);
              setPromptSaid(said);
            }}
          />
        )}
      />
    </main>
  );
}

type V3Tab = "Historial" | "Pruebas" | "Versiones" | "Aprobaciones" | "Configuración";
const V3_TABS: V3Tab[] = ["Historial", "Pruebas", "Versiones", "Aprobaciones", "Configuración"];

function V3History({
  agent,
  avisa,
  onTestMade,
}: {
  agent: AgentRecord;
  avisa(t: string): void;
  onTestMade(): void;
}) {
  const [runs, setRuns] = useState<AgentRun[]>([]);
  const [selected, setSelected] = useState<AgentRun | null>(null);
  useEffect(() => {
    void v3Api
      .runs(agent.id, 30)
      .then(({ runs: list }) => setRuns(list.filter((r) => r.trigger !== "test")));
  }, [agent.id]);
  return (
    <div>
      {runs.map((run) => (
        <button key={run.id} type="button" className="cf-btn" onClick={() => setSelected(run)}>
          {run.input_text || run.id}
        </button>
      ))}
      {selected && (
        <V3RunActions
          key={selected.id}
          agentId={agent.id}
          run={selected}
          api={v3Api}
          avisa={avisa}
          onTestMade={onTestMade}
        />
      )}
    </div>
  );
}

function V3Runs({ first }: { first: AgentRecord }) {
  const [agent, setAgent] = useState(first);
  const [tab, setTab] = useState<V3Tab>("Historial");
  const [enabled, setEnabled] = useState(true);
  const toasts = useV3Toasts();
  // Every toast also stays in a list, so a walk reads them without waiting out the queue.
  const [said, setSaid] = useState<string[]>([]);
  const { avisa: show } = toasts;
  const avisa = useCallback(
    (text: string) => {
      show(text);
      setSaid((all) => [...all, text]);
    },
    [show],
  );
  const pause = useV3Pause(v3Api, avisa);
  return (
    <main style={{ padding: 16 }}>
      <V3PausedBanner pause={pause} />
      <h1>{agent.name}</h1>
      <p>{enabled ? "Activo" : "En pausa"}</p>
      <V3PauseAllButton pause={pause} />
      <button
        type="button"
        className="cf-btn"
        onClick={() => void pause.startRun(agent.id, { input_text: "" })}
      >
        Ejecutar ahora
      </button>
      <nav aria-label="Pestañas del agente">
        {V3_TABS.map((name) => (
          <button key={name} type="button" aria-pressed={tab === name} onClick={() => setTab(name)}>
            {name}
          </button>
        ))}
      </nav>
      {tab === "Historial" && (
        <V3History agent={agent} avisa={avisa} onTestMade={() => setTab("Pruebas")} />
      )}
      {tab === "Pruebas" && (
        <V3Tests
          agentId={agent.id}
          api={v3Api}
          avisa={avisa}
          onGoHistory={() => setTab("Historial")}
        />
      )}
      {tab === "Versiones" && (
        <V3Versions agentId={agent.id} api={v3Api} avisa={avisa} onRestored={setAgent} />
      )}
      {tab === "Aprobaciones" && <V3Approvals api={v3Api} avisa={avisa} agents={[agent]} />}
      {tab === "Configuración" && (
        <>
          <V3PromptSuggestion agent={agent} api={v3Api} avisa={avisa} onSaved={setAgent} />
          <V3Kill
            agentId={agent.id}
            api={v3Api}
            avisa={avisa}
            onStopped={() => setEnabled(false)}
          />
        </>
      )}
      {toasts.vista}
      <ol aria-label="Avisos dados">
        {said.map((text, i) => (
          <li key={i}>{text}</li>
        ))}
      </ol>
    </main>
  );
}

/** Signs in and shows the runs pieces of one agent in the classic or the v3 design. */
export async function mountRuns(
  access: string,
  refresh: string,
  agentId: string,
  design: "classic" | "v3",
): Promise<void> {
  const container = await signedIn(access, refresh);
  const agent = await specApi.agent(agentId);
  createRoot(container).render(
    <QueryClientProvider client={queryClient}>
      <NotificationProvider profileId="p-ana">
        {design === "classic" ? <ClassicRuns first={agent} /> : <V3Runs first={agent} />}
      </NotificationProvider>
    </QueryClientProvider>,
  );
}

/** Puts the page in dark mode or out of it, as the app's theme does. */
export function setDark(on: boolean): void {
  document.documentElement.classList.toggle("dark", on);
}

type ClassicOut = "Publicar" | "API" | "Conectores" | "Historial";
const CLASSIC_OUT: ClassicOut[] = ["Publicar", "API", "Conectores", "Historial"];

function ClassicPublication({ first }: { first: AgentRecord }) {
  const [agent, setAgent] = useState(first);
  const [tab, setTab] = useState<ClassicOut>("Publicar");
  return (
    <main style={{ padding: 16 }}>
      <h1>{agent.name}</h1>
      <nav aria-label="Pestañas del agente">
        {CLASSIC_OUT.map((name) => (
          <button key={name} type="button" aria-pressed={tab === name} onClick={() => setTab(name)}>
            {name}
          </button>
        ))}
      </nav>
      {tab === "Publicar" && <ClassicPublishTab agent={agent} />}
      {tab === "API" && (
        <ClassicApiTab
          agentId={agent.id}
          onTriggerChanged={() => void specApi.agent(agent.id).then(setAgent)}
        />
      )}
      {tab === "Conectores" && <ClassicConnectorsTab />}
      {tab === "Historial" && <RunList agent={agent} api={classicApi} />}
      <p>Disparador: {agent.spec?.trigger?.type ?? "manual"}</p>
    </main>
  );
}

type V3Out = "Publicar y API" | "Conectores" | "Llaves" | "Resumen";
const V3_OUT: V3Out[] = ["Publicar y API", "Conectores", "Llaves", "Resumen"];

function V3Publication({ first }: { first: AgentRecord }) {
  const [agent, setAgent] = useState(first);
  const [tab, setTab] = useState<V3Out>("Publicar y API");
  const [opened, setOpened] = useState("");
  const toasts = useV3Toasts();
  const [said, setSaid] = useState<string[]>([]);
  const { avisa: show } = toasts;
  const avisa = useCallback(
    (text: string) => {
      show(text);
      setSaid((all) => [...all, text]);
    },
    [show],
  );
  return (
    <main style={{ padding: 16 }}>
      <h1>{agent.name}</h1>
      <nav aria-label="Pestañas del agente">
        {V3_OUT.map((name) => (
          <button key={name} type="button" aria-pressed={tab === name} onClick={() => setTab(name)}>
            {name}
          </button>
        ))}
      </nav>
      {tab === "Publicar y API" && (
        <V3PublishTab
          agent={agent}
          avisa={avisa}
          onAgentChanged={setAgent}
          onOpenApiKeys={() => setOpened("integrations")}
        />
      )}
      {tab === "Conectores" && <V3ConnectorsTab avisa={avisa} />}
      {tab === "Llaves" && <V3KeysTab avisa={avisa} />}
      <p>Disparador: {agent.spec?.trigger?.type ?? "manual"}</p>
      {opened && <p>Abierta: {opened}</p>}
      {toasts.vista}
      <ol aria-label="Avisos dados">
        {said.map((text, i) => (
          <li key={i}>{text}</li>
        ))}
      </ol>
    </main>
  );
}

/** Signs in and shows an agent's publication, API, connectors and keys in one design. */
export async function mountPublication(
  access: string,
  refresh: string,
  agentId: string,
  design: "classic" | "v3",
): Promise<void> {
  const container = await signedIn(access, refresh);
  const agent = await specApi.agent(agentId);
  createRoot(container).render(
    <QueryClientProvider client={queryClient}>
      {design === "classic" ? (
        <ClassicPublication first={agent} />
      ) : (
        <V3Publication first={agent} />
      )}
    </QueryClientProvider>,
  );
}
