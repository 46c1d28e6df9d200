// The box's inbox of things that still wait for the user, read the same way by both designs.
import { SHORT_MONTHS } from "../../shell/kit";
import { addDays, sameDay, startOfDay, WEEKDAYS } from "../common/dates";

export const SOURCES = [
  "whatsapp",
  "item",
  "event",
  "gmail",
  "telegram",
  "agent",
  "api",
  "system",
] as const;
export type PendingSource = (typeof SOURCES)[number];

export interface PendingItem {
  id: string;
  title: string;
  /** Always one of the known sources: anything else reads as "system". */
  source: PendingSource;
  kind: string;
  who: string;
  when_at: string | null;
  created_at: string | null;
  meta: { preview?: string; tool?: string; [key: string]: unknown };
}

export interface InboxHealth {
  acciones: number;
  pct_descartados: number;
  pct_falsos_positivos: number;
  caducados: number;
  antiguedad_media_dias: number | null;
}

export const CLASSIC_SOURCE_LABELS: Record<PendingSource, string> = {
  whatsapp: "WhatsApp",
  item: "Mis cosas",
  gmail: "Correo",
  event: "Agenda",
  telegram: "Telegram",
  agent: "Agente",
  system: "Sistema",
  api: "API",
};

export const V3_SOURCE_LABELS: Record<PendingSource, string> = {
  ...CLASSIC_SOURCE_LABELS,
  event: "Calendario",
  agent: "Agentes",
  api: "API de Velmora",
};

export const KIND_LABELS: Record<string, string> = {
  commitment: "cita propuesta",
  task: "te piden algo",
  question: "pregunta",
  payment: "dinero",
  info: "dato",
  reminder: "recordatorio",
  list: "lista",
  email: "correo",
  event: "aviso de la agenda",
  result: "resultado",
  alert: "aviso",
};

const text = (value: unknown) => (typeof value === "string" ? value : "");
const isSource = (value: unknown): value is PendingSource =>
  (SOURCES as readonly unknown[]).includes(value);

/** Reads one entry of the box's list; null when it has no id. */
export function pendingOf(raw: unknown): PendingItem | null {
  if (!raw || typeof raw !== "object") return null;
  const r = raw as Record<string, unknown>;
  if (typeof r.id !== "string" && typeof r.id !== "number") return null;
  const meta = r.meta && typeof r.meta === "object" ? (r.meta as PendingItem["meta"]) : {};
  return {
    id: String(r.id),
    title: text(r.title),
    source: isSource(r.source) ? r.source : "system",
    kind: text(r.kind),
    who: text(r.who),
    when_at: text(r.when_at) || null,
    created_at: text(r.created_at) || null,
    meta,
  };
}

export function pendingsOf(answer: unknown): PendingItem[] {
  const list = (answer as { pendings?: unknown } | null)?.pendings;
  return Array.isArray(list) ? list.map(pendingOf).filter((p): p is PendingItem => p !== null) : [];
}

const num = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

export function healthOf(raw: unknown): InboxHealth | null {
  if (!raw || typeof raw !== "object") return null;
  const r = raw as Record<string, unknown>;
  const age = r.antiguedad_media_dias;
  return {
    acciones: num(r.acciones),
    pct_descartados: num(r.pct_descartados),
    pct_falsos_positivos: num(r.pct_falsos_positivos),
    caducados: num(r.caducados),
    antiguedad_media_dias: typeof age === "number" && Number.isFinite(age) ? age : null,
  };
}

export const isApiRequest = (item: PendingItem) => item.source === "api";

/** Sources present, in the fixed order, each with its count; the selected one stays listed. */
export function sourceFilters(items: PendingItem[], selected: PendingSource | null) {
  return SOURCES.map((source) => ({
    source,
    count: items.filter((i) => i.source === source).length,
  })).filter((f) => f.count > 0 || f.source === selected);
}

/** "9:05": the hour without a leading zero. */
export const shortTime = (at: Date) =>
  `${at.getHours()}:${String(at.getMinutes()).padStart(2, "0")}`;

const dateOf = (value: string | null) => {
  if (!value) return null;
  const at = new Date(value);
  return Number.isNaN(at.getTime()) ? null : at;
};

export interface DueChip {
  text: string;
  /** The due day has passed. */
  late: boolean;
  /** Due within the next three days. */
  soon: boolean;
}

/** The v3 due chip: past days read "Venció" whatever their hour. */
export function dueChip(whenAt: string | null, now: Date): DueChip | null {
  const at = dateOf(whenAt);
  if (!at) return null;
  const today = startOfDay(now);
  if (startOfDay(at) < today) return { text: "Venció", late: true, soon: false };
  const soon = at.getTime() - now.getTime() <= 3 * 86_400_000;
  if (sameDay(at, today)) return { text: `Hoy ${shortTime(at)}`, late: false, soon };
  if (sameDay(at, addDays(today, 1))) return { text: `Mañana ${shortTime(at)}`, late: false, soon };
  return { text: `${at.getDate()}/${at.getMonth() + 1} ${shortTime(at)}`, late: false, soon };
}

/** How long ago an item arrived, as the v3 rows say it. */
export function ageText(createdAt: string | null, now: Date): string {
  const at = dateOf(createdAt);
  if (!at) return "";
  const today = startOfDay(now);
  if (sameDay(at, today)) return `hoy ${shortTime(at)}`;
  const days = Math.round((today.getTime() - startOfDay(at).getTime()) / 86_400_000);
  if (days === 1) return "ayer";
  if (days >= 2 && days <= 6) return WEEKDAYS[at.getDay()];
  const year = at.getFullYear() === now.getFullYear() ? "" : ` ${at.getFullYear()}`;
  return `${at.getDate()} ${SHORT_MONTHS[at.getMonth()]}${year}`;
}

/** When a snoozed item comes back, after "Te lo recuerdo ". */
export function remindText(until: unknown, now: Date): string {
  const at = typeof until === "string" ? dateOf(until) : null;
  if (!at) return "después";
  const today = startOfDay(now);
  if (sameDay(at, today)) return `hoy a las ${shortTime(at)}`;
  if (sameDay(at, addDays(today, 1))) return `mañana a las ${shortTime(at)}`;
  return `el ${WEEKDAYS[at.getDay()]} a las ${shortTime(at)}`;
}

/** The classic row's due time: today, tomorrow, else the short weekday, day and month. */
export function classicWhen(whenAt: string | null, now: Date): string {
  const at = dateOf(whenAt);
  if (!at) return "";
  const today = startOfDay(now);
  const time = at.toLocaleTimeString("es-MX", { hour: "2-digit", minute: "2-digit" });
  if (sameDay(at, today)) return `hoy ${time}`;
  if (sameDay(at, addDays(today, 1))) return `mañana ${time}`;
  const day = at.toLocaleDateString("es-MX", { weekday: "short", day: "numeric", month: "short" });
  return `${day} ${time}`;
}

const UNDO_HINT = /\s*Di «deshacer» si no era eso\.\s*$/;
/** The box's spoken sentence without its hint for voice. */
export const withoutUndoHint = (spoken: unknown) => text(spoken).replace(UNDO_HINT, "");
