// The classic "Pendientes" panel: the inbox read once per mount, each row dealt with at once, all
// of the listed ones at once, and the box's own words for what it did.
import { Loader2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { cx } from "../../shell/kit";
import { defaultFetcher, type Fetcher } from "../common/request";
import {
  CLASSIC_SOURCE_LABELS,
  classicWhen,
  healthOf,
  isApiRequest,
  pendingsOf,
  sourceFilters,
  withoutUndoHint,
  type InboxHealth,
  type PendingItem,
  type PendingSource,
} from "./pendings";
import { createPendingsApi, type PendingAction as Action } from "./pendingsApi";
import { SourceIcon } from "./SourceIcon";

export interface PendingsPageProps {
  request?: Fetcher;
}

interface Notice {
  text: string;
  /** The panel's undo offers itself only when the box handed a token. */
  undo: boolean;
}

const NOTICES: Record<Action, string> = {
  acted: "Marcado como atendido.",
  snooze: "Pospuesto hasta mañana.",
  dismissed: "Descartado.",
};

export function PendingsPage({ request = defaultFetcher }: PendingsPageProps) {
  const [items, setItems] = useState<PendingItem[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [health, setHealth] = useState<InboxHealth | null>(null);
  const [filter, setFilter] = useState<PendingSource | null>(null);
  const [notice, setNotice] = useState<Notice | null>(null);
  const api = useMemo(() => createPendingsApi(request), [request]);

  const load = useCallback(async () => {
    setLoading(true);
    const [list, salud] = await Promise.all([api.list(200), api.health()]);
    if (list.ok) {
      setItems(pendingsOf(list.value));
      setError(null);
    } else {
      setError(list.text ?? (list.status ? `Error ${list.status}` : "sin conexión"));
    }
    if (salud.ok) setHealth(healthOf(salud.value));
    setLoading(false);
  }, [api]);

  useEffect(() => void load(), [load]);

  const hasToken = (value: unknown) =>
    typeof (value as { undo_token?: unknown } | null)?.undo_token === "string";

  const act = async (item: PendingItem, action: Action) => {
    setItems((now) => now.filter((i) => i.id !== item.id));
    const answer = await api.act(item.id, action);
    if (!answer.ok) {
      setNotice(null);
      await load();
      return;
    }
    setNotice({ text: NOTICES[action], undo: hasToken(answer.value) });
  };

  const listed = items.filter((i) => filter === null || i.source === filter);
  const bulk = listed.filter((i) => !isApiRequest(i));

  // Only the listed rows, never the outside requests that wait for their own approval.
  const attendAll = async () => {
    const ids = bulk.map((i) => i.id);
    const before = items;
    setItems((now) => now.filter((i) => !ids.includes(i.id)));
    const answer = await api.attendAll(ids);
    if (!answer.ok) {
      setItems(before);
      setNotice({ text: answer.text ?? "No pude atenderlos.", undo: false });
      return;
    }
    const spoken = (answer.value as { spoken?: unknown } | null)?.spoken;
    setNotice({ text: withoutUndoHint(spoken), undo: hasToken(answer.value) });
  };

  const undo = async () => {
    // The panel undoes the box's last action, so it sends no token.
    const answer = await api.undo();
    const spoken = answer.ok ? (answer.value as { spoken?: unknown } | null)?.spoken : null;
    setNotice({ text: withoutUndoHint(spoken) || "Ya no se puede deshacer.", undo: false });
    await load();
  };

  const filters = sourceFilters(items, filter);

  return (
    <div className="mx-auto flex h-full max-w-3xl flex-col gap-4 overflow-y-auto p-6">
      <header>
        <h1 className="text-2xl font-bold">
          Pendientes{" "}
          <span className="text-base font-normal text-vel-text-secondary">{items.length}</span>
        </h1>
        <p className="text-sm text-vel-text-secondary">
          Todo lo que te llegó y sigue sin resolver: WhatsApp, recordatorios, correos y avisos. Lo
          mismo que puedes pedirle a la IA por voz.
        </p>
      </header>

      {health && health.acciones > 0 && (
        <p className="text-sm text-slate-600" title="Salud de la bandeja en los últimos 30 días">
          {`Últimos 30 días: descartaste el ${health.pct_descartados}% (${health.pct_falsos_positivos}% en menos de un minuto), ${health.caducados} caducaron sin respuesta; antigüedad media ${health.antiguedad_media_dias ?? "—"} días.`}
        </p>
      )}

      {filters.length > 1 && (
        <div className="flex flex-wrap gap-2" role="group" aria-label="Fuentes">
          <FilterChip on={filter === null} onClick={() => setFilter(null)}>
            Todo ({items.length})
          </FilterChip>
          {filters.map((f) => (
            <FilterChip key={f.source} on={filter === f.source} onClick={() => setFilter(f.source)}>
              {CLASSIC_SOURCE_LABELS[f.source]} ({f.count})
            </FilterChip>
          ))}
        </div>
      )}

      {notice && (
        <div
          role="status"
          className="flex items-center gap-3 rounded-lg bg-slate-100 px-3 py-2 text-sm dark:bg-slate-800"
        >
          <span className="flex-1">{notice.text}</span>
          {notice.undo && (
            <button
              type="button"
              className="font-semibold text-indigo-600"
              onClick={() => void undo()}
            >
              Deshacer
            </button>
          )}
        </div>
      )}

      {bulk.length > 0 && (
        <button
          type="button"
          className="self-end rounded-lg bg-indigo-600 px-3 py-1.5 text-sm font-medium text-white"
          title="Marcar todos como atendidos"
          onClick={() => void attendAll()}
        >
          {filter === null ? "Atender todos" : "Atender estos"}
        </button>
      )}

      {loading && items.length === 0 ? (
        <p className="flex items-center gap-2 text-vel-text-secondary">
          <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> Revisando…
        </p>
      ) : error ? (
        <p role="alert" className="text-vel-danger">
          {`No pude cargar los pendientes (${error}).`}
        </p>
      ) : items.length === 0 ? (
        <p className="text-vel-text-secondary">
          Nada pendiente. Cuando algo te llegue, aparecerá aquí.
        </p>
      ) : (
        <ul className="flex flex-col gap-2">
          {listed.map((item) => (
            <ClassicRow key={item.id} item={item} onAct={(action) => void act(item, action)} />
          ))}
        </ul>
      )}
    </div>
  );
}

function FilterChip(props: { on: boolean; onClick(): void; children: React.ReactNode }) {
  return (
    <button
      type="button"
      aria-pressed={props.on}
      className={cx(
        "rounded-full border px-3 py-1 text-sm",
        props.on ? "border-indigo-600 bg-indigo-600 text-white" : "border-slate-300",
      )}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}

function ClassicRow({ item, onAct }: { item: PendingItem; onAct(action: Action): void }) {
  const when = classicWhen(item.when_at, new Date());
  const api = isApiRequest(item);
  const button = "rounded-md border border-slate-300 px-2 py-1 text-xs hover:bg-slate-100";
  return (
    <li
      className="flex items-start gap-3 rounded-xl border border-slate-200 p-3 dark:border-slate-700"
      data-pending={item.id}
    >
      <SourceIcon source={item.source} className="mt-0.5 text-vel-text-secondary" />
      <div className="min-w-0 flex-1">
        <p className="text-xs text-vel-text-secondary">
          {CLASSIC_SOURCE_LABELS[item.source]}
          {item.who && ` · ${item.who}`}
          {when && ` · ${when}`}
        </p>
        <p className="font-medium">{item.title}</p>
        {api && item.meta.preview && (
          <p className="text-sm text-vel-text-secondary">{item.meta.preview}</p>
        )}
      </div>
      <div className="flex shrink-0 gap-1">
        {api ? (
          <>
            <button type="button" className={button} onClick={() => onAct("acted")}>
              Aprobar
            </button>
            <button type="button" className={button} onClick={() => onAct("dismissed")}>
              Rechazar
            </button>
          </>
        ) : (
          <>
            <button type="button" className={button} onClick={() => onAct("acted")}>
              Ya lo vi
            </button>
            <button
              type="button"
              className={button}
              title="Volver a verlo mañana"
              onClick={() => onAct("snooze")}
            >
              Mañana
            </button>
            <button type="button" className={button} onClick={() => onAct("dismissed")}>
              Ignorar
            </button>
          </>
        )}
      </div>
    </li>
  );
}
