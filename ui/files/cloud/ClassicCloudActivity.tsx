// The classic cloud activity: the audit log, paged and filtered, with its chain's verification,
// its counts by action and the purge of entries left by deleted accounts.
import { useCallback, useEffect, useState } from "react";
import { CLASSIC_UNREACHABLE, useOpenSet, VirtualList, type VirtualItem } from "../../shell/kit";
import { confirmText } from "../../shell/asks";
import { cloudApi, cloudFailureText, type AuditStats } from "./cloudApi";
import { button, explain, input } from "./classicLook";
import { AUDIT_PAGE, auditQuery, verificationText, type AuditEntry } from "./rules";
import { useAuditVerification } from "./useCloud";

const ACTIONS = [
  "ingest_ok",
  "ingest_fail",
  "av_flag",
  "av_clean",
  "quarantine",
  "read",
  "write",
  "delete",
  "share_internal",
  "share_external",
  "send_external",
  "key_rotation",
  "permission_change",
  "login",
];
const CHANNELS = ["api", "watcher", "telegram", "whatsapp", "email", "agent", "system"];
const PERIODS: [string, string][] = [
  ["1", "24 h"],
  ["7", "7 días"],
  ["30", "30 días"],
  ["90", "90 días"],
  ["todo", "todo"],
];
const ACTION_COLOURS: Record<string, string> = {
  av_flag: "text-vel-danger",
  delete: "text-vel-danger",
  quarantine: "text-vel-warning",
  ingest_fail: "text-vel-warning",
  send_external: "text-vel-warning",
  share_external: "text-vel-warning",
  key_rotation: "text-vel-blue",
  write: "text-vel-blue",
  share_internal: "text-vel-blue",
  permission_change: "text-vel-blue",
  ingest_ok: "text-vel-success",
  av_clean: "text-vel-success",
  read: "text-vel-text-secondary",
  login: "text-vel-text-secondary",
};

export interface AuditFilters {
  action: string;
  channel: string;
  period: string;
}

const sinceOf = (period: string, now: number) =>
  period === "todo" ? undefined : new Date(now - Number(period) * 86_400_000).toISOString();

export function CloudActivityPanel() {
  const [filters, setFilters] = useState<AuditFilters>({ action: "", channel: "", period: "7" });
  const [entries, setEntries] = useState<AuditEntry[]>([]);
  const [more, setMore] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [stats, setStats] = useState<AuditStats | null>(null);
  const { check, verify } = useAuditVerification((failure) =>
    cloudFailureText(failure, CLASSIC_UNREACHABLE),
  );
  const verification = check?.verification ?? null;
  const [notice, setNotice] = useState<string | null>(null);
  const [opened, toggle] = useOpenSet<number>();

  const page = useCallback(
    async (beforeSeq?: number) => {
      const answer = await cloudApi.audit(
        auditQuery({
          limit: AUDIT_PAGE,
          beforeSeq,
          action: filters.action,
          channel: filters.channel,
          since: sinceOf(filters.period, Date.now()),
        }),
      );
      if (!answer.ok) {
        setError("No se pudo cargar el audit log");
        return;
      }
      const list = answer.value;
      setEntries((now) => (beforeSeq === undefined ? list : [...now, ...list]));
      // Another page is offered while the last one came back full.
      setMore(list.length === AUDIT_PAGE);
      setError(null);
    },
    [filters],
  );
  const loadStats = useCallback(async () => {
    const answer = await cloudApi.auditStats();
    if (answer.ok) setStats(answer.value);
  }, []);
  useEffect(() => {
    setEntries([]);
    void page();
  }, [page]);
  useEffect(() => {
    void loadStats();
  }, [loadStats]);

  const purge = async () => {
    const text =
      "Esto borra las entradas de audit de cuentas ya eliminadas (GDPR Art. 17). Las entradas de cuentas activas se mantienen pero la continuidad cripto del chain en los puntos limítrofes se resetea — esto es deliberado: el alternativo es exponer UUIDs de usuarios borrados para siempre.";
    if (!(await confirmText(`${text}\n\n¿Continuar?`, "Continuar"))) return;
    const answer = await cloudApi.purgeOrphaned();
    if (!answer.ok) {
      setNotice("Purge falló");
      return;
    }
    setNotice(`Purgadas ${answer.value} entradas huérfanas.`);
    setEntries([]);
    await Promise.all([page(), loadStats(), verify()]);
  };

  const select = (key: keyof AuditFilters, label: string, options: [string, string][]) => (
    <select
      aria-label={label}
      className={input}
      value={filters[key]}
      onChange={(e) => setFilters({ ...filters, [key]: e.target.value })}
    >
      {options.map(([value, text]) => (
        <option key={value} value={value}>
          {text}
        </option>
      ))}
    </select>
  );
  const broken = verification && !verification.ok && !verification.failed;
  return (
    <section className="flex flex-col gap-3">
      <h2 className="text-lg font-semibold">Actividad del cloud</h2>
      {verification && (
        <p
          role="status"
          className={`text-sm ${verification.ok ? "text-vel-success" : broken ? "text-vel-danger" : "text-vel-warning"}`}
        >
          {verificationText(verification)}
          <button
            type="button"
            className={`${button} ml-2 bg-black/5`}
            onClick={() => void verify()}
          >
            Re-verificar
          </button>
        </p>
      )}
      {stats && stats.total > 0 && (
        <p className="text-xs opacity-80">
          Total: {stats.total} ·{" "}
          {stats.by_action
            .slice(0, 8)
            .map((a) => `${a.action} ${a.count}`)
            .join(" · ")}
        </p>
      )}
      <div className="flex flex-wrap gap-2">
        {select("action", "Acción", [
          ["", "todas"],
          ...ACTIONS.map((a): [string, string] => [a, a]),
        ])}
        {select("channel", "Canal", [
          ["", "todos"],
          ...CHANNELS.map((c): [string, string] => [c, c]),
        ])}
        {select("period", "Periodo", PERIODS)}
        <button type="button" className={`${button} text-vel-danger`} onClick={() => void purge()}>
          Limpiar huérfanos
        </button>
      </div>
      {notice && <p className="text-sm">{notice}</p>}
      {error && <p className="text-sm text-vel-danger">{error}</p>}
      {entries.length === 0 && !error && (
        <p className="text-sm opacity-70">No hay actividad en este filtro.</p>
      )}
      <VirtualList
        className="flex flex-col gap-1 text-xs"
        items={entries}
        itemKey={auditKey}
        estimateSize={AUDIT_ROW_PX}
        gap={4}
      >
        {(entry, place) => (
          <AuditRow
            key={place.key}
            entry={entry}
            place={place}
            open={opened.has(entry.seq)}
            onToggle={toggle}
          />
        )}
      </VirtualList>
      {more && (
        <button
          type="button"
          className={`${button} self-start bg-black/5`}
          onClick={() => void page(entries[entries.length - 1]?.seq)}
        >
          Cargar más antiguas
        </button>
      )}
      <p className={explain}>
        Cada operación sobre tus archivos (ingestion, escaneo antivirus, cuarentena, envíos
        externos…) queda anclada en una cadena append-only con hash. Cualquier alteración o borrado
        deja la cadena rota — esta tabla es la prueba.
      </p>
    </section>
  );
}

// A closed entry's one line, before it is measured.
const AUDIT_ROW_PX = 26;
const auditKey = (entry: AuditEntry) => String(entry.seq);

function AuditRow({
  entry,
  place,
  open,
  onToggle,
}: {
  entry: AuditEntry;
  place: VirtualItem;
  open: boolean;
  onToggle(seq: number): void;
}) {
  const time = Number.isFinite(Date.parse(entry.created_at))
    ? new Date(entry.created_at).toLocaleTimeString("es", { hour12: false })
    : "";
  return (
    <li {...place.props} className="rounded border border-current/10">
      <button
        type="button"
        aria-expanded={open}
        className="flex w-full gap-2 p-1 text-left font-mono"
        onClick={() => onToggle(entry.seq)}
      >
        <span>#{entry.seq}</span>
        <span>{time}</span>
        <span className={ACTION_COLOURS[entry.action] ?? ""}>{entry.action}</span>
        <span>{entry.channel}</span>
        <span className="truncate">{entry.resource.split("/").pop()}</span>
      </button>
      {open && (
        <div className="flex flex-col gap-1 p-2 font-mono">
          <p>resource: {entry.resource}</p>
          <p>user: {entry.user_id}</p>
          <p>prev_hash: {entry.prev_hash.slice(0, 24)}…</p>
          <p>row_hash: {entry.row_hash.slice(0, 24)}…</p>
          <pre className="whitespace-pre-wrap">{JSON.stringify(entry.metadata, null, 2)}</pre>
        </div>
      )}
    </li>
  );
}
