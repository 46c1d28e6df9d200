// What the cloud's settings screens decide on their own: the daily cap that may be sent, inbox
// names without their arrival stamp, the usage's warning level and sizes, and how the v3 activity
// writes one audit entry as a line.
import { fixedLabel } from "../paths";

/** The daily cap to send: a whole number above 0, else nothing (the box applies its default). */
export function capToSend(value: string): number | undefined {
  const trimmed = value.trim();
  if (!/^\d+$/.test(trimmed)) return undefined;
  const n = Number(trimmed);
  return n > 0 ? n : undefined;
}

/** An inbox name without the "20260101T120000Z__" stamp the box puts before it. */
export const withoutStamp = (name: string) => name.replace(/^\d{8}T\d{6}Z__/, "");

export type UsageLevel = "ok" | "near" | "full";

export function usageLevel(percent: number): UsageLevel {
  if (percent >= 95) return "full";
  if (percent >= 75) return "near";
  return "ok";
}

export const barWidth = (percent: number) =>
  Math.max(0, Math.min(100, Number.isFinite(percent) ? percent : 0));

/** The usage screen's size: powers of 1024, KB and MB with one decimal, GB with two. */
export function usageSize(bytes: number): string {
  const value = Number.isFinite(bytes) && bytes > 0 ? bytes : 0;
  if (value < 1024) return `${Math.round(value)} B`;
  if (value < 1024 ** 2) return `${(value / 1024).toFixed(1)} KB`;
  if (value < 1024 ** 3) return `${(value / 1024 ** 2).toFixed(1)} MB`;
  return `${(value / 1024 ** 3).toFixed(2)} GB`;
}

/** The v3 inbox's size: powers of 1000, GB and MB with one decimal, else whole KB (at least 1). */
export function inboxSize(bytes: number): string {
  const value = Number.isFinite(bytes) && bytes > 0 ? bytes : 0;
  if (value >= 1e9) return `${(value / 1e9).toFixed(1)} GB`;
  if (value >= 1e6) return `${(value / 1e6).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(value / 1000))} KB`;
}

const USAGE_FOLDERS: Record<string, string> = {
  documents: "Documentos",
  images: "Imágenes",
  audio: "Audio",
  data: "Datos",
  spreadsheets: "Hojas",
  misc: "Otros",
  inbox: "Cuarentena",
  quarantine: "Cuarentena",
  _doc_versions: "Versiones",
};
export const usageFolderLabel = (name: string) => USAGE_FOLDERS[name] ?? name;
export const isQuarantine = (name: string) => name === "inbox" || name === "quarantine";

/** A sub-folder path with the fixed folder by its label, parts joined by " › ". */
export function folderPathLabel(path: string): string {
  return path
    .split("/")
    .filter(Boolean)
    .map((part, at) => (at === 0 ? (fixedLabel(part) ?? part) : part))
    .join(" › ");
}

const ACTION_WORDS: Record<string, string> = {
  ingest_ok: "entró",
  ingest_fail: "no entró",
  write: "guardado",
  read: "leído",
  delete: "borrado",
  send_external: "envío",
  share_internal: "compartido",
  share_external: "compartido",
  quarantine: "cuarentena",
  av_flag: "virus",
  av_clean: "revisado",
  key_rotation: "llave nueva",
  permission_change: "permiso",
  login: "entrada",
  anomaly_detected: "alerta",
  anomaly_whitelisted: "fui yo",
  create_new: "creado",
  media_stored: "guardado",
  view: "visto",
};
export const actionWord = (action: string) => ACTION_WORDS[action] ?? action;

export interface AuditEntry {
  seq: number;
  created_at: string;
  action: string;
  channel: string;
  resource: string;
  user_id: string;
  prev_hash: string;
  row_hash: string;
  metadata: Record<string, unknown>;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");

export function readAuditEntry(value: unknown): AuditEntry | null {
  if (!value || typeof value !== "object") return null;
  const raw = value as Record<string, unknown>;
  if (typeof raw.seq !== "number") return null;
  return {
    seq: raw.seq,
    created_at: str(raw.created_at),
    action: str(raw.action),
    channel: str(raw.channel),
    resource: str(raw.resource),
    user_id: str(raw.user_id),
    prev_hash: str(raw.prev_hash),
    row_hash: str(raw.row_hash),
    metadata:
      raw.metadata && typeof raw.metadata === "object"
        ? (raw.metadata as Record<string, unknown>)
        : {},
  };
}

export interface Viewer {
  userId: string;
  /** The user's first name, or "" for "Tú". */
  firstName: string;
  assistant: string;
}

export function actorOf(entry: AuditEntry, viewer: Viewer): string {
  if (entry.user_id && entry.user_id === viewer.userId) return viewer.firstName || "Tú";
  if (entry.channel === "agent") return viewer.assistant;
  if (entry.user_id) return "otra persona";
  return entry.channel;
}

/** The resource without the box's "data/cloud/users/<id>/" lead, the fixed folder by its label. */
export function resourceLabel(resource: string): string {
  const rest = resource.replace(/^\/?(?:data\/)?(?:cloud\/)?users\/[^/]+\//, "");
  return folderPathLabel(rest);
}

// A value as wide as its column or wider keeps one space, so two columns never run together.
const pad = (value: string, width: number) =>
  value.length >= width ? `${value} ` : value + " ".repeat(width - value.length);

export function activityLine(entry: AuditEntry, date: string, viewer: Viewer): string {
  return (
    pad(date, 11) +
    pad(actionWord(entry.action), 12) +
    pad(actorOf(entry, viewer), 10) +
    resourceLabel(entry.resource)
  );
}

export interface Verification {
  ok: boolean;
  rows: number;
  brokenAtSeq: number | null;
  reason: string;
  /** True when the request itself failed: nothing is known about the chain. */
  failed: boolean;
}

export function readVerification(value: unknown): Verification {
  const raw = value && typeof value === "object" ? (value as Record<string, unknown>) : {};
  return {
    ok: raw.ok === true,
    rows: typeof raw.rows === "number" ? raw.rows : 0,
    brokenAtSeq: typeof raw.broken_at_seq === "number" ? raw.broken_at_seq : null,
    reason: str(raw.reason),
    failed: false,
  };
}

export const failedVerification = (reason: string): Verification => ({
  ok: false,
  rows: 0,
  brokenAtSeq: null,
  reason,
  failed: true,
});

/** The classic line under the activity's title. */
export function verificationText(v: Verification): string {
  if (v.failed) return `No pude verificar la cadena · ${v.reason || "verify failed"}`;
  if (v.ok) return `Cadena íntegra · ${v.rows} entradas verificadas`;
  const where = v.brokenAtSeq === null ? "Cadena rota" : `Cadena rota en seq=${v.brokenAtSeq}`;
  return v.reason ? `${where} · ${v.reason}` : where;
}

export const AUDIT_PAGE = 50;

/** The audit query: every filter through URLSearchParams. */
export function auditQuery(filters: {
  limit: number;
  beforeSeq?: number;
  action?: string;
  channel?: string;
  since?: string;
}): string {
  const query = new URLSearchParams({ limit: String(filters.limit) });
  if (filters.beforeSeq !== undefined) query.set("before_seq", String(filters.beforeSeq));
  if (filters.action) query.set("action", filters.action);
  if (filters.channel) query.set("channel", filters.channel);
  if (filters.since) query.set("since", filters.since);
  return query.toString();
}
