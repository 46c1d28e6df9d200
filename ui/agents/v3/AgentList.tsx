// The list of agents: counters, filters and search, and one card per agent with its state, its
// trigger, its last error and the strip of its last 14 runs.
import { memo, useMemo, useRef, useState } from "react";
import { firstClickOnly, samePropsAndPlace, VirtualList, type VirtualItem } from "../../shell/kit";
import { V3Button, V3ErrorRow, V3Loading, V3Segmented } from "../../shell/v3kit";
import type { AgentRun } from "../runs/records";
import { triggerLabel } from "../runs/rules";
import { describeTrigger } from "./recipe";
import { baseStates, withRuns } from "./listStates";
import {
  durationText,
  lastErrorText,
  ownRuns,
  runStrip,
  STATE_LABELS,
  stripTone,
  whenText,
  type AgentState,
} from "./texts";
import type { AgentsPageData } from "./useAgentsPage";
import type { V3Agent } from "./v3AgentsApi";

type Filter = "todos" | "activos" | "pausa" | "error";
const FILTERS = [
  ["todos", "Todos"],
  ["activos", "Activos"],
  ["pausa", "En pausa"],
  ["error", "Con error"],
] as const;

const inFilter = (filter: Filter, state: AgentState) =>
  filter === "todos" ||
  (filter === "activos" && state === "on") ||
  (filter === "pausa" && (state === "off" || state === "paused")) ||
  (filter === "error" && state === "err");

export interface AgentListProps {
  data: AgentsPageData;
  paused: boolean;
  running: ReadonlySet<string>;
  canCreate: boolean;
  onCreate(): void;
  onOpen(id: string): void;
  onToggle(agent: V3Agent): void;
  onRun(agent: V3Agent): void;
}

export function AgentList({
  data,
  paused,
  running,
  canCreate,
  onCreate,
  onOpen,
  onToggle,
  onRun,
}: AgentListProps) {
  const [filter, setFilter] = useState<Filter>("todos");
  const [search, setSearch] = useState("");
  const agents = data.agents;
  // The cards get handlers that stay the same across the page's renders, so a card whose agent,
  // runs and state did not change is not drawn again when another card's runs come in.
  const latest = useRef({ onOpen, onToggle, onRun });
  latest.current = { onOpen, onToggle, onRun };
  const handlers = useMemo(
    () => ({
      open: (id: string) => latest.current.onOpen(id),
      toggle: (agent: V3Agent) => latest.current.onToggle(agent),
      run: (agent: V3Agent) => latest.current.onRun(agent),
    }),
    [],
  );
  const runs = data.runs;
  const base = useMemo(() => baseStates(agents ?? [], paused), [agents, paused]);
  const byId = useMemo(() => new Map((agents ?? []).map((a) => [a.id, a])), [agents]);
  const states = useMemo(() => withRuns(base, byId, paused, runs), [base, byId, paused, runs]);
  if (agents === null && data.failed)
    return (
      <div className="ag3-empty">
        <h2 className="fd">No pude cargar tus agentes</h2>
        <p>La caja no respondió. Los que están activos siguen corriendo en ella.</p>
        <V3Button t="Reintentar" onClick={data.reload} />
      </div>
    );
  if (agents === null) return <V3Loading />;
  if (agents.length === 0)
    return (
      <div className="ag3-empty">
        <h2 className="fd">Todavía no tienes agentes</h2>
        <p>
          Un agente hace algo que se repite, con tus reglas; lo que no se deshace te lo pregunta
          antes.
        </p>
        <V3Button t="Crear el primero" tipo="primary" disabled={!canCreate} onClick={onCreate} />
      </div>
    );

  const count = (state: AgentState) => states.counts[state];
  const query = search.trim().toLowerCase();
  // All of them, unfiltered, stay the same list, so the cards drawn are not worked out again.
  const shown =
    filter === "todos" && query === ""
      ? agents
      : agents.filter(
          (a) =>
            inFilter(filter, states.stateOf(a.id)) &&
            (query === "" || `${a.name}\n${a.description}`.toLowerCase().includes(query)),
        );

  return (
    <>
      {data.failed && <V3ErrorRow t="No pude cargar tus agentes" onReintentar={data.reload} />}
      <dl className="ag3-counters">
        <div>
          <dt>activos</dt>
          <dd>{count("on")}</dd>
        </div>
        <div>
          <dt>en pausa</dt>
          <dd>{count("off") + count("paused")}</dd>
        </div>
        <div>
          <dt>con error</dt>
          <dd>{count("err")}</dd>
        </div>
        <div>
          <dt>ejecuciones hoy</dt>
          <dd>{data.usage ? data.usage.runs_today.toLocaleString("es-MX") : "—"}</dd>
        </div>
      </dl>
      <div className="ag3-row">
        <V3Segmented<Filter> valor={filter} opciones={FILTERS} onChange={setFilter} />
        <input
          className="cf-input ag3-search"
          type="search"
          aria-label="Buscar agentes"
          placeholder="Buscar"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
      </div>
      {shown.length === 0 ? (
        <p className="ag3-note">No hay agentes con ese filtro.</p>
      ) : (
        <VirtualList
          as="div"
          className="ag3-cards"
          items={shown}
          itemKey={(agent) => agent.id}
          estimateSize={170}
          gap={12}
          grid
          onDrawn={data.wantRuns}
        >
          {(agent, item) => (
            <AgentCard
              key={item.key}
              place={item}
              agent={agent}
              state={states.stateOf(agent.id)}
              runs={runs.get(agent.id) ?? NO_RUNS}
              running={running.has(agent.id)}
              onOpen={handlers.open}
              onToggle={handlers.toggle}
              onRun={handlers.run}
            />
          )}
        </VirtualList>
      )}
    </>
  );
}

const STRIP_TIP = "Últimas 14 ejecuciones";
const NO_RUNS: AgentRun[] = [];

interface CardProps {
  agent: V3Agent;
  place: VirtualItem;
  state: AgentState;
  runs: AgentRun[];
  running: boolean;
  onOpen(id: string): void;
  onToggle(agent: V3Agent): void;
  onRun(agent: V3Agent): void;
}

const AgentCard = memo(function AgentCard(props: CardProps) {
  const { agent, place, state, runs, running, onOpen, onToggle, onRun } = props;
  const trigger = agent.spec ? describeTrigger(agent.spec).t : "Cuando tú lo ejecutes";
  const last = ownRuns(runs)[0];
  return (
    <article {...place.props} className={`ag3-card ${state}`} aria-label={agent.name}>
      <button
        type="button"
        className="ag3-card-open"
        onClick={firstClickOnly(() => onOpen(agent.id))}
      >
        <span className={`ag3-dot ${state}`} aria-hidden />
        <span className="ag3-card-name">{agent.name}</span>
        <span className="ag3-card-state">{running ? "Corriendo…" : STATE_LABELS[state]}</span>
      </button>
      {agent.description && <p className="ag3-card-desc">{agent.description}</p>}
      <p className="ag3-card-trigger">{trigger}</p>
      {state === "err" && (
        <p className="ag3-card-error" role="status">
          {lastErrorText(agent.last_error, runs)}
        </p>
      )}
      <div className="ag3-strip" role="img" aria-label={STRIP_TIP} title={STRIP_TIP}>
        {runStrip(runs).map((run, at) => (
          <span
            key={run ? run.id : `vacio-${at}`}
            className={`ag3-slot ${run ? stripTone(run.status) : "empty"}`}
            title={
              run
                ? `${triggerLabel(run.trigger)} · ${whenText(run.started_at, Date.now())} · ${durationText(run.duration_ms)}`
                : undefined
            }
          />
        ))}
      </div>
      <div className="ag3-card-foot">
        <span className="ag3-note">{whenText(last?.started_at, Date.now())}</span>
        <V3Button t="Ejecutar" disabled={running} onClick={() => onRun(agent)} />
        <V3Button t={agent.is_enabled ? "Pausar" : "Activar"} onClick={() => onToggle(agent)} />
      </div>
    </article>
  );
}, samePropsAndPlace);
