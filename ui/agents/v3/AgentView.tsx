// One agent: its header with the state and the run and pause buttons, and its tabs.
import { useState, type ComponentType } from "react";
import { V3Button } from "../../shell/v3kit";
import type { AgentRecord } from "../api";
import type { AgentRun } from "../runs/records";
import { V3Tests } from "../runs/v3/V3Tests";
import { V3Versions } from "../runs/v3/V3Versions";
import type { AgentsKit, V3AgentTabProps } from "./AgentsPage";
import { describeTrigger } from "./recipe";
import { agentState, STATE_LABELS } from "./texts";
import { useSpecSaver } from "./useSpecSaver";
import type { V3Agent } from "./v3AgentsApi";
import { ViewHistory } from "./ViewHistory";
import { ViewHow } from "./ViewHow";
import { ViewSettings } from "./ViewSettings";
import { ViewSummary } from "./ViewSummary";
import { onRovingKeyDown, rovingTabIndex } from "../../shell/kit";

export type AgentTab =
  "resumen" | "como" | "historial" | "pruebas" | "versiones" | "publicar" | "config";

const TABS: [AgentTab, string][] = [
  ["resumen", "Resumen"],
  ["como", "Cómo funciona"],
  ["historial", "Historial"],
  ["pruebas", "Pruebas"],
  ["versiones", "Versiones"],
  ["publicar", "Publicar y API"],
  ["config", "Configuración"],
];

export interface AgentViewProps {
  kit: AgentsKit;
  agent: V3Agent;
  /** The agent's last runs as the page has them, newest first. */
  runs: AgentRun[];
  paused: boolean;
  running: boolean;
  publicar?: ComponentType<V3AgentTabProps>;
  onBack(): void;
  onToggle(): void;
  /** Starts a run with this input; true when it started. */
  onRun(input: string): Promise<boolean>;
  onSaved(record: AgentRecord): void;
  onRefresh(): Promise<void>;
  onDeleted(): void;
}

export function AgentView(props: AgentViewProps) {
  const { kit, agent, runs, paused, running, onBack, onToggle, onRun, onSaved } = props;
  const [tab, setTab] = useState<AgentTab>("resumen");
  // Bumped after a run started here, so the history reads its list again and opens the newest.
  const [round, setRound] = useState(0);
  const saver = useSpecSaver(agent.id, agent.spec, kit.runs, kit.avisa, onSaved);
  const state = agentState(agent, paused, runs);
  const trigger = agent.spec ? describeTrigger(agent.spec).t : "Cuando tú lo ejecutes";
  const Publicar = props.publicar;

  const runNow = async (input: string) => {
    if (await onRun(input)) {
      setRound((n) => n + 1);
      setTab("historial");
    }
  };

  return (
    <section className="ag3-view" aria-label={agent.name}>
      <header className="ag3-view-head">
        <V3Button t="Volver a los agentes" tipo="text" onClick={onBack} />
        <div className="ag3-view-title">
          <span className={`ag3-dot ${state}`} aria-hidden />
          <h2 className="fd">{agent.name}</h2>
          <span className="ag3-note">
            {`${running ? "Corriendo…" : STATE_LABELS[state]} · ${trigger}`}
          </span>
        </div>
        <div className="ag3-head-ctl">
          <V3Button t={agent.is_enabled ? "Pausar" : "Activar"} onClick={onToggle} />
          <V3Button
            t={running ? "Corriendo…" : "Ejecutar ahora"}
            tipo="primary"
            disabled={running}
            onClick={() => void runNow("")}
          />
        </div>
      </header>
      <div
        className="ag3-tabs"
        role="tablist"
        aria-label="Secciones del agente"
        onKeyDown={onRovingKeyDown}
      >
        {TABS.map(([id, label]) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            tabIndex={rovingTabIndex(tab === id)}
            className={tab === id ? "ag3-tab on" : "ag3-tab"}
            onClick={() => setTab(id)}
          >
            {label}
          </button>
        ))}
      </div>
      <div role="tabpanel" aria-label={TABS.find(([id]) => id === tab)?.[1]} className="ag3-panel">
        {tab === "resumen" && (
          <ViewSummary
            kit={kit}
            agent={agent}
            state={state}
            lastRunId={runs[0]?.id ?? ""}
            running={running}
            onRun={runNow}
          />
        )}
        {tab === "como" && <ViewHow kit={kit} saver={saver} />}
        {tab === "historial" && (
          <ViewHistory kit={kit} agent={agent} round={round} onTestMade={() => setTab("pruebas")} />
        )}
        {tab === "pruebas" && (
          <V3Tests
            agentId={agent.id}
            api={kit.runs}
            avisa={kit.avisa}
            onGoHistory={() => setTab("historial")}
          />
        )}
        {tab === "versiones" && (
          <V3Versions
            agentId={agent.id}
            api={kit.runs}
            avisa={kit.avisa}
            revision={agent.updated_at}
            onRestored={onSaved}
          />
        )}
        {tab === "publicar" &&
          (Publicar ? (
            <Publicar
              agent={agent}
              avisa={kit.avisa}
              confirma={kit.confirma}
              features={kit.features}
              onSaved={onSaved}
            />
          ) : (
            <p className="ag3-note">V3PublishTab</p>
          ))}
        {tab === "config" && (
          <ViewSettings
            kit={kit}
            agent={agent}
            saver={saver}
            onSaved={onSaved}
            onStopped={() => void props.onRefresh()}
            onDeleted={props.onDeleted}
          />
        )}
      </div>
    </section>
  );
}
