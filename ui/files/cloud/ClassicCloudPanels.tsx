// The classic settings' cloud sections: the quarantine inbox, the quota's usage, the destinations
// the assistant may send files to, and the audit log with its chain verification.
import { useCallback, useEffect, useState } from "react";
import { ModalDialog } from "../../shell/dialogs";
import { useOpenSet, VirtualList, type VirtualItem } from "../../shell/kit";
import { classicSize } from "../sizes";
import {
  cloudCall,
  destinationPath,
  inboxPreview,
  readDestinations,
  readInbox,
  type Destination,
  type InboxItem,
} from "./cloudApi";
import {
  AUDIT_PAGE,
  auditQuery,
  barWidth,
  capToSend,
  failedVerification,
  isQuarantine,
  readAuditEntry,
  readVerification,
  usageFolderLabel,
  usageLevel,
  usageSize,
  verificationText,
  withoutStamp,
  type AuditEntry,
  type Verification,
} from "./rules";
import { confirmText } from "../../shell/asks";

const input = "rounded-lg border border-current/20 bg-transparent px-3 py-2 text-sm";
const button = "rounded-lg px-3 py-1.5 text-sm font-medium";
const explain = "rounded-xl bg-black/5 p-3 text-xs opacity-80";
const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

// ---- inbox ---------------------------------------------------------------------------------------

const TARGETS = ["documents", "images", "audio", "data", "spreadsheets", "misc"];
const CUSTOM = "__custom__";

function classicAge(iso: string, now: number): string {
  const at = Date.parse(iso);
  if (!Number.isFinite(at)) return "";
  const seconds = Math.max(0, Math.floor((now - at) / 1000));
  if (seconds < 60) return "hace segundos";
  if (seconds < 3600) return `hace ${Math.floor(seconds / 60)} min`;
  if (seconds < 86_400) return `hace ${Math.floor(seconds / 3600)} h`;
  if (seconds < 30 * 86_400) return `hace ${Math.floor(seconds / 86_400)} d`;
  return new Date(at).toLocaleDateString("es");
}

export function CloudInboxPanel() {
  const [items, setItems] = useState<InboxItem[]>([]);
  const [banner, setBanner] = useState<string | null>(null);
  const load = useCallback(async () => {
    try {
      const answer = await cloudCall("cloud/inbox");
      if (!answer.ok) throw new Error(answer.error);
      setItems(readInbox(answer.value));
      setBanner(null);
    } catch {
      setBanner("No se pudo cargar el inbox");
    }
  }, []);
  useEffect(() => {
    void load();
  }, [load]);
  return (
    <section className="flex flex-col gap-3">
      <div className="flex items-center justify-between">
        <h2 className="text-lg font-semibold">Cuarentena del cloud</h2>
        <button type="button" className={`${button} bg-black/5`} onClick={() => void load()}>
          Refrescar
        </button>
      </div>
      {banner && (
        <div
          role="alert"
          className="flex justify-between rounded-lg bg-red-500/10 p-2 text-sm text-vel-danger"
        >
          {banner}
          <button type="button" aria-label="Cerrar" onClick={() => setBanner(null)}>
            ×
          </button>
        </div>
      )}
      <p className={explain}>
        Aquí aterrizan los archivos que llegan por canales externos (Telegram, email, webhooks). Tu
        aprobación los mueve a la nube indexada y desencadena AV scan, extracción en sandbox y
        cifrado at-rest.
      </p>
      {items.length === 0 && !banner && (
        <p className="text-sm opacity-70">
          Inbox vacío. Cuando alguien te mande un archivo por Telegram aparecerá aquí.
        </p>
      )}
      {items.map((item) => (
        <InboxRow key={item.rel_path} item={item} onChanged={load} />
      ))}
    </section>
  );
}

function InboxRow({ item, onChanged }: { item: InboxItem; onChanged(): Promise<void> }) {
  const suggestedTop = item.suggested_subfolder.split("/")[0];
  const exact = TARGETS.includes(item.suggested_subfolder);
  const [target, setTarget] = useState(exact ? item.suggested_subfolder : CUSTOM);
  const [custom, setCustom] = useState(exact ? `${suggestedTop}/` : item.suggested_subfolder);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [preview, setPreview] = useState<string | null>(null);
  useEffect(() => {
    if (!item.is_image) return undefined;
    let url: string | null = null;
    let live = true;
    void inboxPreview(item).then((made) => {
      url = made;
      if (live) setPreview(made);
      else if (made) URL.revokeObjectURL(made);
    });
    return () => {
      live = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [item]);
  const name = withoutStamp(item.name);
  const approve = async () => {
    const targetPath = target === CUSTOM ? custom.trim() : target;
    setBusy(true);
    try {
      const answer = await cloudCall("cloud/inbox/approve", {
        body: { rel_path: item.rel_path, target_path: targetPath },
      });
      if (!answer.ok) setError(answer.error);
      else await onChanged();
    } catch {
      setError("No se pudo aprobar");
    }
    setBusy(false);
  };
  const remove = async () => {
    if (
      !(await confirmText(
        `¿Borrar «${name}» del inbox? Esta acción se audita y no se puede deshacer.`,
        "Borrar",
      ))
    )
      return;
    try {
      const answer = await cloudCall("cloud/inbox/delete", { body: { rel_path: item.rel_path } });
      if (!answer.ok) setError("No se pudo eliminar");
      else await onChanged();
    } catch {
      setError("No se pudo eliminar");
    }
  };
  return (
    <div className="flex gap-3 rounded-xl border border-current/10 p-3" aria-busy={busy}>
      {preview ? (
        <img src={preview} alt="" className="h-14 w-14 rounded object-cover" />
      ) : (
        <span
          aria-hidden
          className="flex h-14 w-14 items-center justify-center rounded bg-black/5 text-xs"
        >
          {suggestedTop}
        </span>
      )}
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <p className="truncate text-sm font-medium">{name}</p>
        <p className="text-xs opacity-70">
          {classicSize(item.size_bytes)} · {classicAge(item.mtime, Date.now())}
        </p>
        <div className="flex flex-wrap gap-2">
          <select
            aria-label={`Destino de ${name}`}
            className={input}
            value={target}
            onChange={(e) => setTarget(e.target.value)}
          >
            {TARGETS.map((t) => (
              <option key={t} value={t}>
                {t}/
              </option>
            ))}
            <option value={CUSTOM}>subcarpeta personalizada…</option>
          </select>
          {target === CUSTOM && (
            <input
              aria-label="Subcarpeta"
              className={input}
              placeholder="ej: images/Crimen y Castigo"
              value={custom}
              onChange={(e) => setCustom(e.target.value)}
            />
          )}
          <button
            type="button"
            className={`${button} bg-accent text-white`}
            disabled={busy}
            onClick={() => void approve()}
          >
            {busy ? "Aprobando…" : "Aprobar"}
          </button>
          <button
            type="button"
            className={`${button} text-vel-danger`}
            disabled={busy}
            onClick={() => void remove()}
          >
            Eliminar
          </button>
        </div>
        {error && <p className="text-xs text-vel-danger">{error}</p>}
      </div>
    </div>
  );
}

// ---- usage ---------------------------------------------------------------------------------------

interface Usage {
  used: number;
  quota: number;
  free: number;
  percent: number;
  useCase: string;
  breakdown: [string, number][];
}

function readUsage(value: unknown): Usage {
  const raw = value && typeof value === "object" ? (value as Record<string, unknown>) : {};
  const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
  const breakdown =
    raw.breakdown && typeof raw.breakdown === "object"
      ? Object.entries(raw.breakdown as Record<string, unknown>).map(([k, v]): [string, number] => [
          k,
          num(v),
        ])
      : [];
  return {
    used: num(raw.used_bytes),
    quota: num(raw.quota_bytes),
    free: num(raw.free_bytes),
    percent: num(raw.percent_used),
    useCase: typeof raw.use_case === "string" ? raw.use_case : "",
    breakdown,
  };
}

const LEVEL_COLOURS = { ok: "bg-green-500", near: "bg-amber-500", full: "bg-red-500" };

export function CloudUsagePanel() {
  const [usage, setUsage] = useState<Usage | null>(null);
  const [error, setError] = useState<string | null>(null);
  const load = useCallback(async () => {
    try {
      const answer = await cloudCall("cloud/usage");
      if (!answer.ok) throw new Error(answer.error);
      setUsage(readUsage(answer.value));
      setError(null);
    } catch {
      setError("No se pudo cargar el uso");
    }
  }, []);
  useEffect(() => {
    void load();
  }, [load]);
  const level = usage ? usageLevel(usage.percent) : "ok";
  const quarantine = usage?.breakdown.find(([name, bytes]) => isQuarantine(name) && bytes > 0);
  return (
    <section className="flex flex-col gap-3">
      <div className="flex items-center justify-between">
        <h2 className="text-lg font-semibold">Uso del cloud</h2>
        <button type="button" className={`${button} bg-black/5`} onClick={() => void load()}>
          Refrescar
        </button>
      </div>
      {error && <p className="text-sm text-vel-danger">{error}</p>}
      {usage && (
        <>
          <p className="text-sm">
            {usageSize(usage.used)} de {usageSize(usage.quota)} · modo {usage.useCase}
          </p>
          <div
            className="mem-bar-usage"
            role="meter"
            aria-valuenow={usage.percent}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-label="Uso"
          >
            <span
              className={LEVEL_COLOURS[level]}
              style={{ width: `${barWidth(usage.percent)}%` }}
            />
          </div>
          <p className="text-sm">
            {usage.percent.toFixed(1)}% usado · {usageSize(usage.free)} libres
          </p>
          {level === "near" && (
            <p className="text-sm text-vel-warning">
              Estás llegando al límite. Considera borrar archivos viejos o aprobar / descartar el
              inbox para liberar espacio.
            </p>
          )}
          {level === "full" && (
            <p className="text-sm text-vel-danger">
              <strong>Cuota llena.</strong> Cualquier nuevo upload será rechazado hasta que liberes
              espacio.
            </p>
          )}
          <ul className="flex flex-col gap-1 text-sm">
            {usage.breakdown.map(([name, bytes]) => (
              <li key={name} className="flex justify-between">
                <span>{usageFolderLabel(name)}</span>
                <span>
                  {usageSize(bytes)} ·{" "}
                  {usage.used > 0 ? ((bytes / usage.used) * 100).toFixed(1) : "0.0"}%
                </span>
              </li>
            ))}
          </ul>
          {quarantine && (
            <p className="text-sm text-vel-warning">
              La cuarentena ocupa {usageSize(quarantine[1])} — cuenta hacia tu cuota. Aprueba o
              descarta los pendientes desde «Inbox del cloud».
            </p>
          )}
        </>
      )}
      <p className={explain}>
        Tu cuota del cloud depende del modo del workspace. En cualquier upload (web, Telegram,
        agente), si te queda menos espacio del que pesa el archivo el sistema rechaza la operación
        antes de tocar disco.
      </p>
    </section>
  );
}

// ---- destinations --------------------------------------------------------------------------------

const KIND_ORDER = ["telegram_chat", "email", "internal_user", "http_webhook"];
const KINDS: Record<string, { label: string; placeholder: string; help: string }> = {
  telegram_chat: {
    label: "Telegram",
    placeholder: "chat_id (solo dígitos, p.ej. 123456789)",
    help: "Es el ID numérico de tu chat con el bot. Puedes obtenerlo escribiendo /start al bot y mirando la respuesta.",
  },
  email: {
    label: "Email",
    placeholder: "tu@ejemplo.com",
    help: "Dirección a la que el agente podrá adjuntar archivos del cloud (cuando F7 active el envío por email).",
  },
  internal_user: {
    label: "Usuario interno",
    placeholder: "UUID del otro perfil del workspace",
    help: "Permite compartir carpetas con otro perfil registrado de tu mismo workspace via SharedPath.",
  },
  http_webhook: {
    label: "Webhook HTTP",
    placeholder: "https://…",
    help: "Endpoint propio que reciba el archivo via POST multipart (futuro: F7).",
  },
};

export function CloudDestinationsPanel() {
  const [list, setList] = useState<Destination[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const load = useCallback(async () => {
    try {
      const answer = await cloudCall("cloud/destinations");
      if (!answer.ok) throw new Error(answer.error);
      setList(readDestinations(answer.value));
      setError(null);
    } catch {
      setError("No se pudieron cargar los destinos");
    }
  }, []);
  useEffect(() => {
    void load();
  }, [load]);
  const toggle = async (d: Destination) => {
    const answer = await cloudCall(destinationPath(d.id), {
      method: "PATCH",
      body: { is_active: !d.is_active },
    }).catch((e: unknown) => ({ ok: false as const, status: 0, error: errorText(e) }));
    if (!answer.ok) setError(answer.error);
    await load();
  };
  const remove = async (d: Destination) => {
    if (
      !(await confirmText(
        `¿Eliminar destino «${d.label}»?\nEl agente dejará de poder enviar archivos a ${d.value_preview}.`,
        "Eliminar",
      ))
    )
      return;
    const answer = await cloudCall(destinationPath(d.id), { method: "DELETE" }).catch(
      (e: unknown) => ({
        ok: false as const,
        status: 0,
        error: errorText(e),
      }),
    );
    if (!answer.ok) setError(answer.error);
    await load();
  };
  return (
    <section className="flex flex-col gap-3">
      <h2 className="text-lg font-semibold">Destinos del cloud</h2>
      <p className={explain}>
        El asistente sólo puede enviar archivos a los destinos que registres aquí. Esta lista es tu
        allow-list. Si pides «mándame X por Telegram» y no hay un destino activo, el agente se
        negará a enviar — no puede deducir tu chat_id del contenido de un archivo (eso evita que un
        PDF malicioso saque cosas a sitios desconocidos).
      </p>
      {error && <p className="text-sm text-vel-danger">{error}</p>}
      {list && list.length === 0 && (
        <div className="text-sm">
          <p>Aún no has registrado ningún destino.</p>
          <p className="opacity-70">
            Añade uno con el botón de abajo para que el asistente pueda enviarte archivos.
          </p>
        </div>
      )}
      {KIND_ORDER.map((kind) => {
        const rows = (list ?? []).filter((d) => d.kind === kind);
        if (rows.length === 0) return null;
        return (
          <div key={kind}>
            <h3 className="mb-1 text-sm font-semibold">{KINDS[kind].label}</h3>
            {rows.map((d) => (
              <div
                key={d.id}
                className="flex items-center gap-2 rounded-lg border border-current/10 p-2 text-sm"
              >
                <div className="min-w-0 flex-1">
                  <p className="font-medium">{d.label}</p>
                  <p className="text-xs opacity-70">
                    {d.value_preview}
                    {d.last_used_at &&
                      ` · último uso ${new Date(d.last_used_at).toLocaleString("es")}`}
                  </p>
                </div>
                <button
                  type="button"
                  role="switch"
                  aria-checked={d.is_active}
                  title={d.is_active ? "Desactivar (el agente no podrá usarlo)" : "Activar"}
                  aria-label={d.is_active ? "Desactivar (el agente no podrá usarlo)" : "Activar"}
                  className={`${button} ${d.is_active ? "bg-green-700 text-white" : "bg-black/10"}`}
                  onClick={() => void toggle(d)}
                >
                  {d.is_active ? "Activo" : "Inactivo"}
                </button>
                <button
                  type="button"
                  className={`${button} text-vel-danger`}
                  onClick={() => void remove(d)}
                >
                  Eliminar
                </button>
              </div>
            ))}
          </div>
        );
      })}
      <button
        type="button"
        className={`${button} self-start bg-accent text-white`}
        onClick={() => setAdding(true)}
      >
        Nuevo destino
      </button>
      {adding && (
        <NewDestinationDialog
          onClose={() => setAdding(false)}
          onCreated={async () => {
            setAdding(false);
            await load();
          }}
        />
      )}
    </section>
  );
}

function NewDestinationDialog({
  onClose,
  onCreated,
}: {
  onClose(): void;
  onCreated(): Promise<void>;
}) {
  const [kind, setKind] = useState("telegram_chat");
  const [label, setLabel] = useState("");
  const [value, setValue] = useState("");
  const [cap, setCap] = useState("");
  const [linked, setLinked] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    void cloudCall("cloud/destinations/suggest")
      .then((answer) => {
        const chat = answer.ok
          ? (answer.value as { telegram_chat?: unknown } | null)?.telegram_chat
          : null;
        if (typeof chat === "string" || typeof chat === "number") setLinked(String(chat));
      })
      .catch(() => undefined);
  }, []);
  const create = async () => {
    const trimmedLabel = label.trim();
    const trimmedValue = value.trim();
    if (!trimmedLabel || !trimmedValue) {
      setError("Etiqueta y valor son obligatorios");
      return;
    }
    const perDay = capToSend(cap);
    try {
      const answer = await cloudCall("cloud/destinations", {
        body: {
          kind,
          label: trimmedLabel,
          value: trimmedValue,
          ...(perDay ? { max_files_per_day: perDay } : {}),
        },
      });
      if (!answer.ok) setError(answer.error);
      else await onCreated();
    } catch {
      setError("No se pudo crear el destino");
    }
  };
  const info = KINDS[kind];
  return (
    <ModalDialog isOpen onClose={onClose} title="Nuevo destino del cloud">
      <div className="flex flex-col gap-2 text-sm">
        <label className="flex flex-col gap-1">
          Tipo
          <select className={input} value={kind} onChange={(e) => setKind(e.target.value)}>
            {KIND_ORDER.map((k) => (
              <option key={k} value={k}>
                {KINDS[k].label}
              </option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1">
          Etiqueta (la usará el asistente para identificar el destino)
          <input className={input} value={label} onChange={(e) => setLabel(e.target.value)} />
        </label>
        <label className="flex flex-col gap-1">
          Valor
          <input
            className={input}
            placeholder={info.placeholder}
            value={value}
            onChange={(e) => setValue(e.target.value)}
          />
        </label>
        {kind === "telegram_chat" && linked && linked !== value && (
          <button
            type="button"
            className="self-start text-xs text-accent underline"
            onClick={() => setValue(linked)}
          >
            Usar tu chat_id ya vinculado: {linked}
          </button>
        )}
        <p className="text-xs opacity-70">{info.help}</p>
        <label className="flex flex-col gap-1">
          Cap diario (opcional)
          <input
            className={input}
            inputMode="numeric"
            placeholder="Por defecto 30 archivos / día"
            value={cap}
            onChange={(e) => setCap(e.target.value)}
          />
        </label>
        {error && <p className="text-vel-danger">{error}</p>}
        <div className="flex justify-end gap-2">
          <button type="button" className={button} onClick={onClose}>
            Cancelar
          </button>
          <button
            type="button"
            className={`${button} bg-accent text-white`}
            onClick={() => void create()}
          >
            Crear
          </button>
        </div>
      </div>
    </ModalDialog>
  );
}

// ---- activity ------------------------------------------------------------------------------------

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
  const [stats, setStats] = useState<{
    total: number;
    by_action: { action: string; count: number }[];
  } | null>(null);
  const [verification, setVerification] = useState<Verification | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [opened, toggle] = useOpenSet<number>();

  const page = useCallback(
    async (beforeSeq?: number) => {
      try {
        const answer = await cloudCall(
          `cloud/audit?${auditQuery({ limit: AUDIT_PAGE, beforeSeq, action: filters.action, channel: filters.channel, since: sinceOf(filters.period, Date.now()) })}`,
        );
        if (!answer.ok) throw new Error(answer.error);
        const list = (
          Array.isArray(answer.value)
            ? answer.value
            : ((answer.value as { entries?: unknown[] } | null)?.entries ?? [])
        )
          .map(readAuditEntry)
          .filter((e): e is AuditEntry => e !== null);
        setEntries((now) => (beforeSeq === undefined ? list : [...now, ...list]));
        // Another page is offered while the last one came back full.
        setMore(list.length === AUDIT_PAGE);
        setError(null);
      } catch {
        setError("No se pudo cargar el audit log");
      }
    },
    [filters],
  );
  const verify = useCallback(async () => {
    try {
      const answer = await cloudCall("cloud/audit/verify");
      setVerification(
        answer.ok ? readVerification(answer.value) : failedVerification(answer.error),
      );
    } catch (e) {
      setVerification(failedVerification(errorText(e)));
    }
  }, []);
  const loadStats = useCallback(async () => {
    const answer = await cloudCall("cloud/audit/stats").catch(() => null);
    if (!answer?.ok) return;
    const raw = (answer.value ?? {}) as { total?: unknown; by_action?: unknown };
    setStats({
      total: typeof raw.total === "number" ? raw.total : 0,
      by_action: Array.isArray(raw.by_action)
        ? (raw.by_action as { action: string; count: number }[])
        : [],
    });
  }, []);
  useEffect(() => {
    setEntries([]);
    void page();
  }, [page]);
  useEffect(() => {
    void loadStats();
    void verify();
  }, [loadStats, verify]);

  const purge = async () => {
    const text =
      "Esto borra las entradas de audit de cuentas ya eliminadas (GDPR Art. 17). Las entradas de cuentas activas se mantienen pero la continuidad cripto del chain en los puntos limítrofes se resetea — esto es deliberado: el alternativo es exponer UUIDs de usuarios borrados para siempre.";
    if (!(await confirmText(`${text}\n\n¿Continuar?`, "Continuar"))) return;
    const answer = await cloudCall("cloud/audit/purge_orphaned", { method: "POST" }).catch(
      () => null,
    );
    if (!answer?.ok) {
      setNotice("Purge falló");
      return;
    }
    const deleted = (answer.value as { deleted?: unknown } | null)?.deleted;
    setNotice(`Purgadas ${typeof deleted === "number" ? deleted : 0} entradas huérfanas.`);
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
