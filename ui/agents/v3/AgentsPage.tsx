// The v3 agents page: the agents as cards with their state and a strip of recent runs, the pause
// of all of them, the approvals and tables beside them, one agent's view, and the wizard that
// makes a new one. One toast queue and one confirmation card serve the whole page.
import { useCallback, useEffect, useMemo, useState, type ComponentType } from "react";
import { readStorage, writeStorage } from "../../platform";
import type { UseAuth } from "../../shell/client";
import {
  useV3Toasts,
  V3Button,
  V3ConfirmCard,
  V3Loading,
  type V3Confirmation,
  type V3ToastOptions,
} from "../../shell/v3kit";
import type { AgentRecord } from "../api";
import { v3RunsApi, type RunsApi } from "../runs/runsApi";
import { useV3Pause, V3PauseAllButton, V3PausedBanner } from "../runs/v3/V3Controls";
import { V3Approvals } from "../runs/v3/V3Approvals";
import { AgentList } from "./AgentList";
import { AgentTablesPage } from "./AgentTablesPage";
import { AgentView } from "./AgentView";
import { NewAgentWizard } from "./NewAgentWizard";
import type { AgentCatalog } from "./recipe";
import { useAgentsPage } from "./useAgentsPage";
import { createV3AgentsApi, detalleOr, type V3Agent, type V3AgentsApi } from "./v3AgentsApi";
import "./agentsV3.css";
import { onRovingKeyDown, rovingTabIndex } from "../../shell/kit";

export const FIRST_VISIT_KEY = "v3_pv_agentes";
export const FIRST_VISIT_EXAMPLE = "Cada lunes, recuérdame a quién le debo una factura";

/** What the page hands to every part of it. */
export interface AgentsKit {
  api: V3AgentsApi;
  runs: RunsApi;
  avisa(text: string, options?: V3ToastOptions): void;
  confirma(request: V3Confirmation): void;
  /** The assistant's name, as the texts say it. */
  agente: string;
  catalog: AgentCatalog;
  /** The box's capabilities ("dry_run", "policy_approval", …). */
  features: readonly string[];
}

/** What a sub-page another area builds gets ("Conectores", "Llaves"). */
export interface V3AgentsSubPageProps {
  avisa(text: string, options?: V3ToastOptions): void;
  confirma(request: V3Confirmation): void;
  features: readonly string[];
  agents: readonly V3Agent[];
  catalog: AgentCatalog;
}

/** What an agent view's tab another area builds gets ("Publicar y API"). */
export interface V3AgentTabProps {
  agent: V3Agent;
  avisa(text: string, options?: V3ToastOptions): void;
  confirma(request: V3Confirmation): void;
  features: readonly string[];
  /** The agent as a save left it. */
  onSaved(record: AgentRecord): void;
}

/** The places of the page that the publication area fills; each shows its name until then. */
export interface V3AgentsMounts {
  publicar?: ComponentType<V3AgentTabProps>;
  conectores?: ComponentType<V3AgentsSubPageProps>;
  llaves?: ComponentType<V3AgentsSubPageProps>;
}

type Section = "agentes" | "aprobaciones" | "tablas" | "conectores" | "llaves";
type Open = { kind: "list" } | { kind: "agent"; id: string } | { kind: "wizard"; texto: string };

export interface AgentsPageProps {
  auth: UseAuth;
  mounts?: V3AgentsMounts;
  api?: V3AgentsApi;
  runsApi?: RunsApi;
}

export function AgentsPage({
  auth,
  mounts = {},
  api: givenApi,
  runsApi: givenRuns,
}: AgentsPageProps) {
  const api = useMemo(() => givenApi ?? createV3AgentsApi(), [givenApi]);
  const runsApi = useMemo(() => givenRuns ?? v3RunsApi(), [givenRuns]);
  const agente = auth.agentName.trim() || "Nova";
  const toasts = useV3Toasts();
  const { avisa } = toasts;
  const [asking, setAsking] = useState<V3Confirmation | null>(null);
  const data = useAgentsPage(api, runsApi);
  const pause = useV3Pause(runsApi, avisa);
  const [section, setSection] = useState<Section>("agentes");
  const [open, setOpen] = useState<Open>({ kind: "list" });
  const [firstVisit, setFirstVisit] = useState(() => readStorage(FIRST_VISIT_KEY) === null);
  const features = data.usage?.features ?? [];
  const paused = pause.paused ?? data.usage?.paused ?? false;

  const seen = () => {
    writeStorage(FIRST_VISIT_KEY, "1");
    setFirstVisit(false);
  };
  const startWizard = (texto = "") => {
    setSection("agentes");
    setOpen({ kind: "wizard", texto });
  };

  // One kit while nothing in it changes, so the parts that load on it do not load again.
  const featuresKey = features.join(",");
  const { catalog } = data;
  const kit = useMemo<AgentsKit | null>(
    () =>
      catalog && {
        api,
        runs: runsApi,
        avisa,
        confirma: setAsking,
        agente,
        catalog,
        features: featuresKey === "" ? [] : featuresKey.split(","),
      },
    [api, runsApi, avisa, agente, catalog, featuresKey],
  );

  const { put, refresh, wantRuns } = data;
  // An opened agent's runs are read even if its card never was drawn (opened from elsewhere).
  const openId = open.kind === "agent" ? open.id : null;
  useEffect(() => {
    if (openId !== null) wantRuns([openId]);
  }, [openId, wantRuns]);
  const toggleAgent = useCallback(
    (agent: V3Agent) => {
      const enable = !agent.is_enabled;
      put(agent.id, { ...agent, is_enabled: enable });
      api.update(agent.id, { is_enabled: enable }).then(
        (saved) => {
          put(agent.id, saved);
          avisa(enable ? `Activé «${agent.name}»` : `Pausé «${agent.name}»`, { cls: "ok" });
        },
        (error: unknown) => {
          put(agent.id, agent);
          avisa(detalleOr(error, `No pude ${enable ? "activar" : "pausar"} «${agent.name}»`), {
            cls: "mal",
          });
        },
      );
    },
    [api, avisa, put],
  );

  const [running, setRunning] = useState<ReadonlySet<string>>(new Set());
  const runAgent = useCallback(
    async (agent: V3Agent, input = ""): Promise<boolean> => {
      setRunning((now) => new Set(now).add(agent.id));
      try {
        const run = await pause.startRun(agent.id, { input_text: input });
        if (!run) return false;
        avisa(`Lo puse a correr: «${agent.name}»`, { cls: "ok" });
        return true;
      } catch (error) {
        avisa(detalleOr(error, `No pude ejecutar «${agent.name}»`), { cls: "mal" });
        return false;
      } finally {
        await refresh(agent.id);
        setRunning((now) => {
          const next = new Set(now);
          next.delete(agent.id);
          return next;
        });
      }
    },
    [avisa, pause, refresh],
  );

  const sections: [Section, string][] = [
    ["agentes", "Agentes"],
    [
      "aprobaciones",
      data.usage?.waiting_approval
        ? `Aprobaciones (${data.usage.waiting_approval})`
        : "Aprobaciones",
    ],
    ["tablas", "Tablas"],
    ["conectores", "Conectores"],
    // Shown without the box's "secrets" too: the sub-page then says the box has to be updated.
    ["llaves", "Llaves"],
  ];
  const agents = data.agents ?? [];
  const openAgent = open.kind === "agent" ? agents.find((a) => a.id === open.id) : undefined;
  const subProps: V3AgentsSubPageProps | null = kit && {
    avisa,
    confirma: setAsking,
    features,
    agents,
    catalog: kit.catalog,
  };
  const Conectores = mounts.conectores;
  const Llaves = mounts.llaves;

  let body;
  if (open.kind === "wizard" && kit) {
    body = (
      <NewAgentWizard
        kit={kit}
        texto={open.texto}
        onClose={() => {
          setOpen({ kind: "list" });
          data.reload();
        }}
        onCreated={(agent) => {
          put(agent.id, agent);
          void refresh(agent.id);
          setOpen({ kind: "agent", id: agent.id });
        }}
      />
    );
  } else if (open.kind === "agent" && kit && openAgent) {
    body = (
      <AgentView
        kit={kit}
        agent={openAgent}
        runs={data.runs.get(openAgent.id) ?? []}
        paused={paused}
        running={running.has(openAgent.id)}
        publicar={mounts.publicar}
        onBack={() => setOpen({ kind: "list" })}
        onToggle={() => toggleAgent(openAgent)}
        onRun={(input) => runAgent(openAgent, input)}
        onSaved={(record) => put(openAgent.id, { ...openAgent, ...record })}
        onRefresh={() => refresh(openAgent.id)}
        onDeleted={() => {
          put(openAgent.id, null);
          setOpen({ kind: "list" });
        }}
      />
    );
  } else if (section === "agentes") {
    body = (
      <>
        {firstVisit && (
          <div className="ag3-first" role="note">
            <p>Algo que se repite, con tus reglas; lo que no se deshace te lo pregunta antes.</p>
            <div className="ag3-row">
              <V3Button
                t={`«${FIRST_VISIT_EXAMPLE}»`}
                disabled={!kit}
                onClick={() => {
                  seen();
                  startWizard(FIRST_VISIT_EXAMPLE);
                }}
              />
              <V3Button t="Entendido" tipo="text" onClick={seen} />
            </div>
          </div>
        )}
        <V3PausedBanner pause={pause} />
        <AgentList
          data={data}
          paused={paused}
          running={running}
          canCreate={kit !== null}
          onCreate={() => startWizard()}
          onOpen={(id) => setOpen({ kind: "agent", id })}
          onToggle={toggleAgent}
          onRun={(agent) => void runAgent(agent)}
        />
      </>
    );
  } else if (!kit || !subProps) {
    body = <V3Loading />;
  } else if (section === "aprobaciones") {
    body = (
      <V3Approvals
        api={runsApi}
        avisa={avisa}
        agents={agents}
        nodeTypes={[...kit.catalog.tipos.values()]}
      />
    );
  } else if (section === "tablas") {
    body = <AgentTablesPage kit={kit} agents={agents} />;
  } else if (section === "conectores") {
    body = Conectores ? <Conectores {...subProps} /> : <p className="ag3-note">V3ConnectorsPage</p>;
  } else {
    body = Llaves ? <Llaves {...subProps} /> : <p className="ag3-note">V3KeysPage</p>;
  }

  return (
    <div className="ag3">
      <header className="ag3-head">
        <h1 className="fd">Agentes</h1>
        <div
          className="ag3-tabs"
          role="tablist"
          aria-label="Secciones de agentes"
          onKeyDown={onRovingKeyDown}
        >
          {sections.map(([id, label], i) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={section === id && open.kind === "list"}
              tabIndex={rovingTabIndex(
                section === id && open.kind === "list",
                i === 0,
                open.kind !== "list",
              )}
              className={section === id && open.kind === "list" ? "ag3-tab on" : "ag3-tab"}
              onClick={() => {
                setSection(id);
                setOpen({ kind: "list" });
              }}
            >
              {label}
            </button>
          ))}
        </div>
        <div className="ag3-head-ctl">
          {agents.length > 0 && <V3PauseAllButton pause={pause} />}
          <V3Button t="Nuevo agente" tipo="primary" disabled={!kit} onClick={() => startWizard()} />
        </div>
      </header>
      {body}
      {toasts.vista}
      <V3ConfirmCard p={asking} onCerrar={() => setAsking(null)} />
    </div>
  );
}
