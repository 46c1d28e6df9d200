// The v3 "Pendientes": everything still open, wherever it came from, dealt with one by one or all
// at once, with undo; it reads the box again every 30 s while the window shows, and at once when
// it is shown again.
import { Loader2 } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { COUNTS_EVENT } from "../../shell/frame";
import { useV3Toasts, v3FailureText, V3Button } from "../../shell/v3kit";
import { cx, ReadFailure, useBoxQuery } from "../../shell/kit";
import { useNow } from "../common/useNow";
import "../organiser.css";
import {
  ageText,
  dueChip,
  healthOf,
  isApiRequest,
  KIND_LABELS,
  pendingsOf,
  remindText,
  sourceFilters,
  V3_SOURCE_LABELS,
  type InboxHealth,
  type PendingItem,
  type PendingSource,
} from "./pendings";
import { createPendingsApi, type PendingAction as Action } from "./pendingsApi";
import { SourceIcon } from "./SourceIcon";
import "./pendings.css";

export const POLL_MS = 30_000;

/** One reading of the list: what it gave, or what was shown before when it failed. */
interface Listed {
  items: PendingItem[];
  failed: boolean;
  /** Counts the readings, so the health is read once after each. */
  round: number;
}

const api = createPendingsApi();
const counted = () => window.dispatchEvent(new Event(COUNTS_EVENT));
const tokenOf = (answer: unknown) => {
  const token = (answer as { undo_token?: unknown } | null)?.undo_token;
  return typeof token === "string" && token ? token : null;
};

export function V3PendingsPage() {
  const [filter, setFilter] = useState<PendingSource | null>(null);
  const [busy, setBusy] = useState<Set<string>>(new Set());
  const [bulkBusy, setBulkBusy] = useState(false);
  const toasts = useV3Toasts();
  const now = useNow();

  const reading = useBoxQuery<Listed>({
    key: ["pendings", "open"],
    read: async (before) => {
      const list = await api.list(300);
      return {
        items: list.ok ? pendingsOf(list.value) : (before?.items ?? []),
        failed: !list.ok,
        round: (before?.round ?? 0) + 1,
      };
    },
    source: api,
    refetchInterval: POLL_MS,
    pollOnlyShown: true,
  });
  const round = reading.data?.round ?? 0;
  // The health block is a nicety, read after each list; without it the list still works.
  const healthRead = useBoxQuery<{ health: InboxHealth | null }>({
    key: ["pendings", "health"],
    read: async () => {
      const read = await api.health(30);
      if (!read.ok) throw new ReadFailure(v3FailureText(read));
      return { health: healthOf(read.value) };
    },
    source: api,
    enabled: round > 0,
  });
  // Read again after each later list under one key, so a failed read keeps the one shown before.
  const { refetch: rereadHealth } = healthRead;
  useEffect(() => {
    if (round > 1) void rereadHealth();
  }, [round, rereadHealth]);
  const health = healthRead.data?.health ?? null;
  const items = reading.data?.items ?? [];
  const loaded = reading.data !== undefined;
  const failed = reading.data?.failed ?? false;
  const { refetch, setData } = reading;
  const load = useCallback(() => refetch().then(() => undefined), [refetch]);
  const setItems = (update: (now: PendingItem[]) => PendingItem[]) =>
    setData((now) => ({ failed: false, round: 0, ...now, items: update(now?.items ?? []) }));

  // A window shown again reads at once; while it is hidden the poll waits.
  useEffect(() => {
    const onVisibility = () => {
      if (document.visibilityState !== "hidden") void load();
    };
    document.addEventListener("visibilitychange", onVisibility);
    return () => document.removeEventListener("visibilitychange", onVisibility);
  }, [load]);

  const undo = (token: string) => async () => {
    const answer = await api.undo(token);
    const restored = answer.ok
      ? (answer.value as { restored?: unknown } | null)?.restored === true
      : null;
    await load();
    counted();
    toasts.avisa(
      restored === null
        ? "Ya no se puede deshacer"
        : restored
          ? "Listo, lo regresé como estaba"
          : "Ya no se puede deshacer: hubo otra acción después",
      restored === null ? { cls: "mal" } : {},
    );
  };

  const act = async (item: PendingItem, action: Action) => {
    setBusy((now) => new Set(now).add(item.id));
    try {
      const reply = await api.act(item.id, action);
      if (!reply.ok) {
        toasts.avisa(v3FailureText(reply), { cls: "mal" });
        await load();
        return;
      }
      const answer = reply.value;
      setItems((now) => now.filter((i) => i.id !== item.id));
      counted();
      const token = tokenOf(answer);
      const withUndo = token ? { deshacer: undo(token) } : {};
      if (isApiRequest(item)) {
        toasts.avisa(
          action === "acted"
            ? `Aprobé «${item.title}»: ya se está haciendo`
            : `Rechacé «${item.title}»`,
        );
      } else if (action === "snooze") {
        const until = (answer as { until?: unknown } | null)?.until;
        toasts.avisa(`Te lo recuerdo ${remindText(until, new Date())}`, withUndo);
      } else {
        toasts.avisa(
          action === "acted" ? `Listo: «${item.title}»` : `Ignoré «${item.title}»`,
          withUndo,
        );
      }
    } finally {
      setBusy((now) => {
        const next = new Set(now);
        next.delete(item.id);
        return next;
      });
    }
  };

  const listed = items.filter((i) => filter === null || i.source === filter);
  const bulk = listed.filter((i) => !isApiRequest(i));

  // Requests from outside the box wait for their own approval: the bulk never covers them.
  const attendAll = async () => {
    const ids = bulk.map((i) => i.id);
    setBulkBusy(true);
    try {
      const reply = await api.attendAll(ids);
      if (!reply.ok) {
        toasts.avisa(v3FailureText(reply), { cls: "mal" });
        await load();
        return;
      }
      const answer = reply.value;
      setItems((now) => now.filter((i) => !ids.includes(i.id)));
      counted();
      const count = (answer as { count?: unknown } | null)?.count;
      const n = typeof count === "number" ? count : ids.length;
      const token = tokenOf(answer);
      toasts.avisa(n === 1 ? "Atendí uno" : `Atendí ${n}`, token ? { deshacer: undo(token) } : {});
    } finally {
      setBulkBusy(false);
    }
  };

  const filters = sourceFilters(items, filter);

  return (
    <div className="org-page pend-page">
      <header className="org-head">
        <h1>Pendientes</h1>
        <span className="org-head-s">Todo lo que sigue abierto, venga de donde venga</span>
      </header>

      <div className="pend-filters" role="group" aria-label="Fuentes">
        <button
          type="button"
          className={cx("pend-chip", filter === null && "on")}
          aria-pressed={filter === null}
          onClick={() => setFilter(null)}
        >
          Todo <span>{items.length}</span>
        </button>
        {filters.map((f) => (
          <button
            key={f.source}
            type="button"
            className={cx("pend-chip", filter === f.source && "on")}
            aria-pressed={filter === f.source}
            onClick={() => setFilter(f.source)}
          >
            {V3_SOURCE_LABELS[f.source]} <span>{f.count}</span>
          </button>
        ))}
        {bulk.length > 1 && (
          <span className="pend-bulk">
            <V3Button
              t={filter === null ? `Atender los ${bulk.length}` : `Atender estos ${bulk.length}`}
              tipo="primary"
              disabled={bulkBusy}
              onClick={() => void attendAll()}
            />
          </span>
        )}
      </div>

      {failed && items.length === 0 ? (
        <div className="pend-empty" role="alert">
          <h2>No pude leer tus pendientes</h2>
          <p>
            Tu caja tardó demasiado en contestar. Nada se cerró solo; en cuanto vuelva, aquí siguen.
          </p>
          <V3Button t="Reintentar" onClick={() => void load()} />
        </div>
      ) : loaded && listed.length === 0 ? (
        <div className="pend-empty">
          <h2>Nada pendiente aquí.</h2>
          <p>Disfrútalo.</p>
        </div>
      ) : (
        <ul className="pend-list">
          {listed.map((item) => (
            <V3PendingRow
              key={item.id}
              item={item}
              now={now}
              busy={busy.has(item.id)}
              onAct={(action) => void act(item, action)}
            />
          ))}
        </ul>
      )}

      <HealthBlock health={health} />
      {toasts.vista}
    </div>
  );
}

function V3PendingRow({
  item,
  now,
  busy,
  onAct,
}: {
  item: PendingItem;
  now: Date;
  busy: boolean;
  onAct(action: Action): void;
}) {
  const api = isApiRequest(item);
  const detail = api ? item.meta.preview || item.meta.tool || "" : (KIND_LABELS[item.kind] ?? "");
  const chip = dueChip(item.when_at, now);
  const parts = [V3_SOURCE_LABELS[item.source], item.who, detail].filter(Boolean);
  return (
    <li className="pend-row" data-pending={item.id}>
      <SourceIcon source={item.source} className="pend-icon" />
      <div className="pend-main">
        <p className="pend-title">{item.title}</p>
        <p className="pend-sub">{parts.join(" · ")}</p>
      </div>
      {chip && (
        <span className={cx("pend-due", chip.late && "late", chip.soon && "soon")}>
          {chip.text}
        </span>
      )}
      <span className="pend-age">{ageText(item.created_at, now)}</span>
      <div className="pend-actions">
        {busy ? (
          <Loader2 className="animate-spin" width={18} height={18} aria-label="Trabajando" />
        ) : api ? (
          <>
            <span title="Aprueba y la caja lo hace en este momento">
              <V3Button t="Aprobar" tipo="primary" onClick={() => onAct("acted")} />
            </span>
            <V3Button t="Rechazar" tipo="text" onClick={() => onAct("dismissed")} />
          </>
        ) : (
          <>
            <V3Button t="Listo" tipo="primary" onClick={() => onAct("acted")} />
            <V3Button t="Mañana" onClick={() => onAct("snooze")} />
            <V3Button t="Ignorar" tipo="text" onClick={() => onAct("dismissed")} />
          </>
        )}
      </div>
    </li>
  );
}

const pct = (value: number) => `${Math.round(value)} %`;

function HealthBlock({ health }: { health: InboxHealth | null }) {
  if (!health) return null;
  return (
    <section className="pend-health" aria-label="Salud · últimos 30 días">
      <h2>Salud · últimos 30 días</h2>
      {health.acciones > 0 ? (
        <dl>
          <Metric
            v={pct(health.pct_descartados)}
            k="descartados"
            d="Los ignoraste sin atenderlos."
          />
          <Metric
            v={pct(health.pct_falsos_positivos)}
            k="falsos positivos"
            d="Los quitaste en menos de un minuto: no eran para ti."
          />
          <Metric v={String(health.caducados)} k="caducados" d="Pasó su tiempo sin atenderlos." />
          <Metric
            v={
              health.antiguedad_media_dias === null
                ? "—"
                : `${health.antiguedad_media_dias.toFixed(1)} días`
            }
            k="antigüedad media"
            d="Lo que llevan abiertos los de ahora."
          />
        </dl>
      ) : (
        <p>Cuando atiendas o descartes algunos, aquí verás cómo vas.</p>
      )}
    </section>
  );
}

function Metric({ v, k, d }: { v: string; k: string; d: string }) {
  return (
    <div className="pend-metric">
      <dt>{k}</dt>
      <dd>
        <strong>{v}</strong>
        <span>{d}</span>
      </dd>
    </div>
  );
}
