// The WhatsApp numbers, contacts, groups and missed-message signals as the box gives them, read
// from unknown, and the rules both designs show them by.

const record = (v: unknown): Record<string, unknown> =>
  v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
const text = (v: unknown) => (typeof v === "string" ? v : "");
const textOrNull = (v: unknown) => (typeof v === "string" && v !== "" ? v : null);
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
const idOf = (v: unknown) => (typeof v === "string" || typeof v === "number" ? String(v) : null);

export const DEFAULT_AUTONOMY_MAX = 3;

export interface WhatsAppNumber {
  id: string;
  name: string;
  business_name: string | null;
  status: string;
  paused: boolean;
  is_active: boolean;
  mode: string;
  account_kind: string;
  autonomy_level: number;
  autonomy_max: number;
  /** Plain names, whichever of the two stored shapes the box gave. */
  scoped_topics: string[];
  phone_number: string | null;
}

const level = (v: unknown, fallback: number) =>
  typeof v === "number" && Number.isInteger(v) && v >= 0 && v <= 4 ? v : fallback;

/** Topics stored as {name} objects or as plain strings. */
export const readTopics = (value: unknown): string[] =>
  list(value)
    .map((t) => (typeof t === "string" ? t : text(record(t).name)))
    .filter((t) => t !== "");

export function readNumber(value: unknown): WhatsAppNumber | null {
  const raw = record(value);
  const id = idOf(raw.id);
  if (id === null) return null;
  return {
    id,
    name: text(raw.name),
    business_name: textOrNull(raw.business_name),
    status: text(raw.status) || "pending",
    paused: raw.paused === true,
    is_active: raw.is_active !== false,
    mode: text(raw.mode),
    account_kind: text(raw.account_kind) || "personal",
    autonomy_level: level(raw.autonomy_level, 1),
    autonomy_max: level(raw.autonomy_max, DEFAULT_AUTONOMY_MAX),
    scoped_topics: readTopics(raw.scoped_topics),
    phone_number: textOrNull(raw.phone_number),
  };
}

/** An array of numbers, or an object holding them in `integrations`. */
export function readNumbers(value: unknown): WhatsAppNumber[] {
  const items = Array.isArray(value) ? value : list(record(value).integrations);
  return items.map(readNumber).filter((n): n is WhatsAppNumber => n !== null);
}

export const CLASSIC_STATUS: Record<string, string> = {
  connected: "Conectado",
  pending: "Esperando QR",
  degraded: "Reconectando",
  disconnected: "Desconectado",
  expired: "Expirado",
  banned: "Bloqueado",
};

export type Tone = "ok" | "atento" | "mal";

export const V3_STATUS: Record<string, { t: string; tono: Tone }> = {
  connected: { t: "Conectado", tono: "ok" },
  pending: { t: "Falta vincular", tono: "atento" },
  degraded: { t: "Reconectando", tono: "atento" },
  disconnected: { t: "Desconectado", tono: "mal" },
  expired: { t: "Sesión vencida", tono: "mal" },
  banned: { t: "Bloqueado", tono: "mal" },
};

export const classicStatus = (status: string) => CLASSIC_STATUS[status] ?? status;
export const v3Status = (status: string) => V3_STATUS[status] ?? { t: status, tono: "atento" };

export const modeLabel = (mode: string) => (mode === "baileys" ? "Baileys (Alpha)" : "Cloud API");

/** Only the digits of what was typed, in their order. */
export const digitsOf = (phone: string) => phone.replace(/\D/g, "");

export const MIN_PHONE_DIGITS = 10;

/** The pairing code as WhatsApp asks for it: "ABCD-EFGH". */
export const pairingCode = (code: string) =>
  code.length > 4 ? `${code.slice(0, 4)}-${code.slice(4)}` : code;

/** "+52 55 •••• 5678"; the number itself never shows whole. */
export function maskedNumber(phone: string | null): string {
  const digits = digitsOf(phone ?? "");
  if (digits === "") return "Sin número todavía";
  return `+${digits.slice(0, 2)} ${digits.slice(2, 4)} •••• ${digits.slice(-4)}`;
}

/** A topic as the box keys it: lower case, runs of white space as "_". */
export const topicKey = (typed: string) => typed.trim().toLowerCase().replace(/\s+/g, "_");

export function withTopic(topics: readonly string[], typed: string): string[] {
  const key = topicKey(typed);
  return key === "" || topics.includes(key) ? [...topics] : [...topics, key];
}

/** The trimmed, non-empty pieces of a comma-separated text. */
export const commaPieces = (typed: string) =>
  typed
    .split(",")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");

export const capitalised = (value: string) =>
  value ? value.charAt(0).toLocaleUpperCase("es") + value.slice(1) : value;

/** Numbers that are being read: active, connected and not paused. */
export const isRead = (n: WhatsAppNumber) => n.is_active && n.status === "connected" && !n.paused;

// ---- contacts and groups ---------------------------------------------------------------------

export interface Contact {
  chat_jid: string;
  contact_name: string | null;
  role: string;
}

export const readContacts = (value: unknown): Contact[] =>
  list(record(value).contacts)
    .map(record)
    .filter((raw) => typeof raw.chat_jid === "string" && raw.chat_jid !== "")
    .map((raw) => ({
      chat_jid: text(raw.chat_jid),
      contact_name: textOrNull(raw.contact_name),
      role: text(raw.role) || "viewer",
    }));

export const contactName = (contact: Contact) =>
  contact.contact_name ?? contact.chat_jid.split("@")[0] ?? contact.chat_jid;

export const ROLES: readonly (readonly [string, string])[] = [
  ["admin", "Admin"],
  ["operator", "Empleado"],
  ["viewer", "Cliente"],
];

export type GroupMode = "off" | "avisos" | "resumen";

export interface Group {
  chat_jid: string;
  name: string;
  mode: GroupMode;
}

const groupMode = (v: unknown): GroupMode => (v === "avisos" || v === "resumen" ? v : "off");

export function readGroups(value: unknown): { groups: Group[]; alias: string[] } {
  const raw = record(value);
  return {
    groups: list(raw.groups)
      .map(record)
      .filter((g) => typeof g.chat_jid === "string" && g.chat_jid !== "")
      .map((g) => ({ chat_jid: text(g.chat_jid), name: text(g.name), mode: groupMode(g.mode) })),
    alias: readAlias(raw),
  };
}

export const readAlias = (value: unknown): string[] =>
  list(record(value).alias).filter((a): a is string => typeof a === "string");

export const groupName = (group: Group) => group.name.trim() || "Grupo sin nombre";

/** Lower case without accents, so "Jose" finds "José". */
export const folded = (value: string) =>
  value
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase();

export const GROUPS_SHOWN = 12;
export const GROUPS_SEARCH_LIMIT = 50;

/** The groups that are on first, each part in the box's order. */
export const orderedGroups = (groups: readonly Group[]) => [
  ...groups.filter((g) => g.mode !== "off"),
  ...groups.filter((g) => g.mode === "off"),
];

export interface GroupsView {
  rows: Group[];
  /** Offers the search box. */
  searchable: boolean;
  /** Groups left out without a search (all of them off). */
  hidden: number;
}

export function groupsView(groups: readonly Group[], query: string): GroupsView {
  const ordered = orderedGroups(groups);
  const searchable = groups.length > GROUPS_SHOWN;
  const wanted = folded(query.trim());
  if (searchable && wanted !== "") {
    const rows = ordered
      .filter((g) => folded(g.name).includes(wanted))
      .slice(0, GROUPS_SEARCH_LIMIT);
    return { rows, searchable, hidden: 0 };
  }
  const on = ordered.filter((g) => g.mode !== "off").length;
  const rows = ordered.slice(0, Math.max(GROUPS_SHOWN, on));
  return { rows, searchable, hidden: ordered.length - rows.length };
}

export const GROUP_MODES: readonly (readonly [GroupMode, string])[] = [
  ["off", "Apagado"],
  ["avisos", "Avisos"],
  ["resumen", "Resumen"],
];

export const GROUP_MODE_EXPLAINED: Record<GroupMode, string> = {
  off: "Apagado: no leo este grupo.",
  avisos:
    "Avisos: solo si te mencionan, te responden o convocan a algo con hora. Lo demás ni lo paso por el modelo.",
  resumen:
    "Resumen: tomo notas a lo largo del día (no guardo los mensajes) y te las cuento cuando me preguntes qué dijeron.",
};

// ---- signals -------------------------------------------------------------------------------

export type SignalKind = "commitment" | "task" | "payment" | "question" | "info";

export const KIND_LABELS: Record<SignalKind, string> = {
  commitment: "Cita propuesta",
  task: "Te piden algo",
  payment: "Dinero",
  question: "Pregunta",
  info: "Dato",
};

export interface Signal {
  id: string;
  kind: SignalKind;
  who: string;
  summary: string;
  when_at: string | null;
  conflict: { title: string; time: string } | null;
}

const kindOf = (v: unknown): SignalKind =>
  typeof v === "string" && v in KIND_LABELS ? (v as SignalKind) : "info";

export function readSignal(value: unknown): Signal | null {
  const raw = record(value);
  const id = idOf(raw.id);
  if (id === null) return null;
  const conflict = raw.conflict ? record(raw.conflict) : null;
  return {
    id,
    kind: kindOf(raw.kind),
    who: text(raw.who),
    summary: text(raw.summary),
    when_at: textOrNull(raw.when_at),
    conflict:
      conflict && text(conflict.title)
        ? { title: text(conflict.title), time: text(conflict.time) }
        : null,
  };
}

const signalsIn = (value: unknown) =>
  list(value)
    .map(readSignal)
    .filter((s): s is Signal => s !== null);

export const readSignals = (value: unknown): Signal[] => signalsIn(record(value).signals);

export interface Persona {
  key: string;
  who: string;
  abiertos: Signal[];
  contexto: Signal[];
  contestaste_at: string | null;
  ultimo_at: string | null;
}

export const readPersonas = (value: unknown): Persona[] =>
  list(record(value).personas)
    .map(record)
    .map((raw, at) => ({
      key: idOf(raw.key) ?? `persona-${at}`,
      who: text(raw.who),
      abiertos: signalsIn(raw.abiertos),
      contexto: signalsIn(raw.contexto),
      contestaste_at: textOrNull(raw.contestaste_at),
      ultimo_at: textOrNull(raw.ultimo_at),
    }));

// ---- times ---------------------------------------------------------------------------------

const DAY_MS = 86_400_000;
const parsed = (iso: string) => {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? null : date;
};
const startOfDay = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
/** Whole days from `now`'s day to `date`'s: 0 today, 1 tomorrow, -1 yesterday. */
const dayOffset = (date: Date, now: Date) =>
  Math.round((startOfDay(date) - startOfDay(now)) / DAY_MS);
export const clock = (d: Date) => `${d.getHours()}:${String(d.getMinutes()).padStart(2, "0")}`;

/** Classic: "hoy 9:05", "mañana 17:00", else "vie, 14 mar 17:00". */
export function classicWhen(iso: string, now: Date): string {
  const date = parsed(iso);
  if (!date) return "";
  const offset = dayOffset(date, now);
  if (offset === 0) return `hoy ${clock(date)}`;
  if (offset === 1) return `mañana ${clock(date)}`;
  const day = date.toLocaleDateString("es-MX", {
    weekday: "short",
    day: "numeric",
    month: "short",
  });
  return `${day} ${clock(date)}`;
}

/** v3: "hoy a las 9:05", "mañana a las 17:00", "el viernes 14 de marzo a las 17:00". */
export function v3When(iso: string, now: Date): string {
  const date = parsed(iso);
  if (!date) return "";
  const offset = dayOffset(date, now);
  if (offset === 0) return `hoy a las ${clock(date)}`;
  if (offset === 1) return `mañana a las ${clock(date)}`;
  const weekday = date.toLocaleDateString("es-MX", { weekday: "long" });
  const month = date.toLocaleDateString("es-MX", { month: "long" });
  return `el ${weekday} ${date.getDate()} de ${month} a las ${clock(date)}`;
}

/** A chat's last message: "hoy 9:05", "ayer", the weekday within a week, else "14 mar". */
export function lastMessageWhen(iso: string, now: Date): string {
  const date = parsed(iso);
  if (!date) return "";
  const offset = dayOffset(date, now);
  if (offset === 0) return `hoy ${clock(date)}`;
  if (offset === -1) return "ayer";
  if (offset > -7 && offset < 0) return date.toLocaleDateString("es-MX", { weekday: "long" });
  return date.toLocaleDateString("es-MX", { day: "numeric", month: "short" });
}

export const isToday = (iso: string | null, now: Date) => {
  const date = iso ? parsed(iso) : null;
  return date !== null && dayOffset(date, now) === 0;
};

export const timeOf = (iso: string | null) => {
  const date = iso ? parsed(iso) : null;
  return date ? clock(date) : null;
};

// ---- the v3 tab's lines ------------------------------------------------------------------------

const numbersText = (n: number) => (n === 1 ? "1 número" : `${n} números`);

/** The tab's header line once the numbers are read. */
export function headerLine(numbers: readonly WhatsAppNumber[], agent: string): string {
  if (numbers.length === 0) {
    return `Conecta tu número y ${agent} te avisa solo de lo que te toca. Los mensajes no salen de tu caja.`;
  }
  const read = numbers.filter(isRead).length;
  const reading =
    read === numbers.length ? "todos se leen" : read === 1 ? "1 se lee" : `${read} se leen`;
  return `${numbersText(numbers.length)} · ${reading}. Escucho y te aviso de lo que te toca.`;
}

export interface WaSummary {
  t: string;
  tono?: "mal" | "atento";
  atencion: boolean;
}

/** The connections page's one line for the tab. */
export function waSummary(numbers: readonly WhatsAppNumber[]): WaSummary {
  if (numbers.length === 0) return { t: "Sin números", atencion: false };
  const unread = numbers.filter((n) => n.is_active && (n.paused || n.status !== "connected"));
  const broken = unread.some((n) => !n.paused);
  const tone = broken ? "mal" : "atento";
  const [only] = unread;
  if (only && unread.length === 1) {
    const state = only.paused ? "en pausa" : v3Status(only.status).t.toLowerCase();
    return { t: `${only.name}: ${state}`, tono: tone, atencion: broken };
  }
  if (unread.length > 1) {
    return { t: `${unread.length} números sin leer`, tono: tone, atencion: broken };
  }
  return { t: `${numbersText(numbers.length)} · todos se leen`, atencion: false };
}
