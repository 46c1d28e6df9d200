// The tab "Agentes": the header with its count and the usage strip, the filters and search, the
// agent cards with their actions, and the empty state.
import {
  Clock,
  MousePointerClick,
  Pause,
  Play,
  Plus,
  RefreshCw,
  Repeat,
  Trash2,
} from "lucide-react";
import { memo, useState } from "react";
import { ConfirmDialog } from "../../shell/dialogs";
import {
  firstClickOnly,
  samePropsAndPlace,
  useBusyAction,
  VirtualList,
  type VirtualItem,
} from "../../shell/kit";
import { PauseAllHeader } from "../runs/classic/Controls";
import type { RunsApi } from "../runs/runsApi";
import { triggerName } from "./choices";
import { AgentIcon } from "./icons";
import type { ClassicAgent } from "./records";
import {
  agentCountText,
  FILTERS,
  filterAgents,
  filterCount,
  lastRunText,
  needsGraph,
  runCountText,
  stateBadge,
  type ListFilter,
} from "./rules";

const BADGE_CLASS = {
  Ejecutando: "bg-blue-500/15 text-blue-600",
  Error: "bg-red-500/15 text-vel-danger",
  Activo: "bg-emerald-500/15 text-vel-success",
  Pausado: "bg-slate-500/15 text-vel-text-secondary",
} as const;

export interface AgentListProps {
  agents: ClassicAgent[];
  error: string;
  loading: boolean;
  running: ReadonlySet<string>;
  runsApi: RunsApi;
  now: number;
  onReload(): void;
  onNew(): void;
  onOpen(agent: ClassicAgent): void;
  onEdit(agent: ClassicAgent): void;
  onRun(agent: ClassicAgent): void;
  onToggle(agent: ClassicAgent): void;
  onDelete(agent: ClassicAgent): Promise<void>;
}

export function AgentList(props: AgentListProps) {
  const { agents, error, loading, running, runsApi, now, onReload, onNew } = props;
  const { onOpen, onEdit, onRun, onToggle } = props;
  const [filter, setFilter] = useState<ListFilter>("all");
  const [search, setSearch] = useState("");
  const [deleting, setDeleting] = useState<ClassicAgent | null>(null);
  const removal = useBusyAction();
  const busy = removal.busy;
  const shown = filterAgents(agents, filter, search);

  // The page tells a refused deletion itself; the question closes either way.
  const remove = () => {
    if (!deleting) return;
    const agent = deleting;
    void removal.run(() =>
      props.onDelete(agent).then(
        () => setDeleting(null),
        () => setDeleting(null),
      ),
    );
  };

  return (
    <section aria-label="Lista de agentes" className="flex flex-col gap-4">
      <header className="flex flex-wrap items-center gap-3">
        <div className="flex-1">
          <h2 className="text-xl font-semibold">Agentes</h2>
          <p className="text-sm opacity-70">{agentCountText(agents.length)}</p>
        </div>
        <PauseAllHeader api={runsApi} />
        <button
          type="button"
          aria-label="Actualizar"
          title="Actualizar"
          className="rounded-lg border p-2"
          onClick={onReload}
        >
          <RefreshCw size={16} aria-hidden className={loading ? "animate-spin" : ""} />
        </button>
        <button
          type="button"
          className="flex items-center gap-1 rounded-lg bg-cyan-700 px-3 py-2 text-sm font-medium text-white"
          onClick={onNew}
        >
          <Plus size={16} aria-hidden /> Nuevo Agente
        </button>
      </header>
      {error && (
        <p role="alert" className="rounded-lg bg-red-500/10 p-2 text-sm text-vel-danger">
          {error}
        </p>
      )}
      {agents.length === 0 && !loading && !error ? (
        <EmptyState onNew={onNew} />
      ) : (
        <>
          <div className="flex flex-wrap items-center gap-2">
            <div role="group" aria-label="Filtros" className="flex gap-1">
              {FILTERS.map((f) => (
                <button
                  key={f.id}
                  type="button"
                  aria-pressed={filter === f.id}
                  className={`rounded-lg px-3 py-1 text-sm ${filter === f.id ? "bg-cyan-700 text-white" : "border"}`}
                  onClick={() => setFilter(f.id)}
                >
                  {f.label} <span className="opacity-70">{filterCount(agents, f.id)}</span>
                </button>
              ))}
            </div>
            <input
              type="search"
              aria-label="Buscar agentes"
              placeholder="Buscar agentes..."
              className="min-w-48 flex-1 rounded-lg border bg-transparent px-3 py-1 text-sm"
              value={search}
              onChange={(e) => setSearch(e.target.value)}
            />
          </div>
          {shown.length === 0 && agents.length > 0 ? (
            <div className="space-y-2 p-6 text-center text-sm">
              <p>Sin resultados para este filtro.</p>
              <button
                type="button"
                className="rounded-lg border px-3 py-1"
                onClick={() => {
                  setFilter("all");
                  setSearch("");
                }}
              >
                Limpiar filtros
              </button>
            </div>
          ) : (
            <VirtualList
              className="grid gap-3 md:grid-cols-2 xl:grid-cols-3"
              items={shown}
              itemKey={(agent) => agent.id}
              estimateSize={150}
              gap={12}
              grid
            >
              {(agent, item) => (
                <AgentCard
                  key={item.key}
                  place={item}
                  agent={agent}
                  runningHere={running.has(agent.id)}
                  now={now}
                  onOpen={onOpen}
                  onEdit={onEdit}
                  onRun={onRun}
                  onToggle={onToggle}
                  onDelete={setDeleting}
                />
              )}
            </VirtualList>
          )}
        </>
      )}
      <ConfirmDialog
        isOpen={deleting !== null}
        onClose={() => setDeleting(null)}
        onConfirm={remove}
        title="Eliminar agente"
        message={`¿Eliminar ${deleting?.name ?? ""}? Se borrará todo el historial. Esta acción no se puede deshacer.`}
        confirmLabel="Eliminar"
        variant="danger"
        loading={busy}
      />
    </section>
  );
}

function EmptyState({ onNew }: { onNew(): void }) {
  const kinds = [
    { icon: MousePointerClick, title: "Manual", text: "Ejecuta con un clic cuando lo necesites." },
    { icon: Clock, title: "Programado", text: "Cron expression para horarios exactos." },
    { icon: Repeat, title: "Continuo", text: "Se repite cada N minutos, siempre activo." },
  ];
  return (
    <div className="space-y-4 p-8 text-center">
      <p className="text-lg font-semibold">Sin agentes</p>
      <p className="text-sm opacity-70">
        Los agentes son procesos autonomos que trabajan para ti. Programalos, dejalos corriendo, o
        activalos por eventos.
      </p>
      <button
        type="button"
        className="rounded-lg bg-cyan-700 px-4 py-2 text-sm text-white"
        onClick={onNew}
      >
        Crear agente
      </button>
      <div className="grid gap-3 sm:grid-cols-3">
        {kinds.map(({ icon: Icon, title, text }) => (
          <div key={title} className="rounded-xl border p-4 text-left">
            <Icon size={18} aria-hidden />
            <p className="font-medium">{title}</p>
            <p className="text-xs opacity-70">{text}</p>
          </div>
        ))}
      </div>
    </div>
  );
}

interface CardProps {
  agent: ClassicAgent;
  place: VirtualItem;
  runningHere: boolean;
  now: number;
  onOpen(agent: ClassicAgent): void;
  onEdit(agent: ClassicAgent): void;
  onRun(agent: ClassicAgent): void;
  onToggle(agent: ClassicAgent): void;
  onDelete(agent: ClassicAgent): void;
}

// A scroll redraws the list at every frame; a card still on screen with the same agent is left as
// it is, so only the cards coming into view are built.
const AgentCard = memo(function AgentCard(props: CardProps) {
  const { agent, place, runningHere, now, onOpen, onEdit, onRun, onToggle, onDelete } = props;
  const badge = stateBadge(agent, runningHere);
  const flat = !needsGraph(agent.spec);
  return (
    <li
      {...place.props}
      aria-label={`Agente ${agent.name}`}
      className={`space-y-3 rounded-xl border p-4 [contain:content] ${agent.is_enabled ? "" : "opacity-60"}`}
    >
      <button
        type="button"
        className="flex w-full items-start gap-3 text-left"
        onClick={firstClickOnly(() => onOpen(agent))}
      >
        <AgentIcon icon={agent.icon} color={agent.color} />
        <span className="min-w-0 flex-1">
          <span className="block truncate font-semibold">{agent.name}</span>
          <span className="block truncate text-xs opacity-70">
            {agent.description || "Sin descripción"}
          </span>
        </span>
        <span className={`rounded-full px-2 py-0.5 text-xs ${BADGE_CLASS[badge]}`}>{badge}</span>
      </button>
      <p className="flex flex-wrap gap-x-3 text-xs opacity-70">
        <span>{triggerName(agent.trigger_type)}</span>
        <span>{runCountText(agent.run_count)}</span>
        <span>{lastRunText(agent.last_run_at, now)}</span>
      </p>
      <div className="flex flex-wrap gap-2 text-sm">
        <button
          type="button"
          className="flex items-center gap-1 rounded-lg border px-2 py-1 disabled:opacity-50"
          disabled={badge === "Ejecutando" || !agent.is_enabled}
          onClick={() => onRun(agent)}
        >
          <Play size={14} aria-hidden /> Ejecutar
        </button>
        <button
          type="button"
          className="flex items-center gap-1 rounded-lg border px-2 py-1"
          onClick={() => onToggle(agent)}
        >
          {agent.is_enabled ? <Pause size={14} aria-hidden /> : <Play size={14} aria-hidden />}
          {agent.is_enabled ? "Pausar" : "Activar"}
        </button>
        {flat && (
          <button
            type="button"
            className="rounded-lg border px-2 py-1"
            onClick={() => onEdit(agent)}
          >
            Editar
          </button>
        )}
        <button
          type="button"
          aria-label={`Eliminar ${agent.name}`}
          title="Eliminar"
          className="ml-auto flex items-center gap-1 rounded-lg border px-2 py-1 text-vel-danger"
          onClick={() => onDelete(agent)}
        >
          <Trash2 size={14} aria-hidden /> Eliminar
        </button>
      </div>
    </li>
  );
}, samePropsAndPlace);
