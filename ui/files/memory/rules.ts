import { SHORT_MONTHS, WEEKDAYS } from "../../shell/kit";
// What the memory pages decide about a memory without asking the box: its category and importance
// as shown, the guessed category of a new fact, the expiry texts of both designs and the line that
// tells where a memory came from.

export const CATEGORIES = [
  "identity",
  "health",
  "work",
  "preferences",
  "relationships",
  "skills",
  "goals",
  "context",
  "general",
] as const;
export type Category = (typeof CATEGORIES)[number];

/** The v3 page shows the categories people fill most first. */
export const V3_CATEGORY_ORDER: readonly Category[] = [
  "preferences",
  "relationships",
  "work",
  "context",
  "goals",
  "identity",
  "health",
  "skills",
  "general",
];

export const CATEGORY_LABELS: Record<Category, string> = {
  identity: "Identidad",
  health: "Salud",
  work: "Trabajo",
  preferences: "Preferencias",
  relationships: "Relaciones",
  skills: "Habilidades",
  goals: "Metas",
  context: "Contexto",
  general: "General",
};

export const IMPORTANCES = ["critical", "high", "normal", "low"] as const;
export type Importance = (typeof IMPORTANCES)[number];
export const CLASSIC_IMPORTANCE_LABELS: Record<Importance, string> = {
  critical: "Critico",
  high: "Alto",
  normal: "Normal",
  low: "Bajo",
};
export const V3_IMPORTANCE_LABELS: Record<Importance, string> = {
  ...CLASSIC_IMPORTANCE_LABELS,
  critical: "Crítico",
};

export interface MemoryOrigin {
  kind?: string;
  [field: string]: unknown;
}

export interface MemoryFact {
  id: string;
  fact: string;
  category: Category;
  importance: Importance;
  source: string;
  origin?: MemoryOrigin;
  created_at: string;
  expires_at: string | null;
  ttl_source?: string;
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");

export const categoryOf = (value: unknown): Category =>
  (CATEGORIES as readonly string[]).includes(value as string) ? (value as Category) : "general";

export const importanceOf = (value: unknown): Importance =>
  (IMPORTANCES as readonly string[]).includes(value as string) ? (value as Importance) : "normal";

/** One memory as the box sent it, or null when it has no id. */
export function readMemory(value: unknown): MemoryFact | null {
  if (!value || typeof value !== "object") return null;
  const raw = value as Record<string, unknown>;
  const id = typeof raw.id === "number" ? String(raw.id) : text(raw.id);
  if (!id) return null;
  const origin =
    raw.origin && typeof raw.origin === "object" ? (raw.origin as MemoryOrigin) : undefined;
  return {
    id,
    fact: text(raw.fact),
    category: categoryOf(raw.category),
    importance: importanceOf(raw.importance),
    source: text(raw.source) || "chat",
    ...(origin ? { origin } : {}),
    created_at: text(raw.created_at),
    expires_at: typeof raw.expires_at === "string" ? raw.expires_at : null,
    ...(typeof raw.ttl_source === "string" ? { ttl_source: raw.ttl_source } : {}),
  };
}

/** A list answer: the list itself, or an object holding it under one of the usual keys. */
export function listOf(answer: unknown, ...keys: string[]): unknown[] {
  if (Array.isArray(answer)) return answer;
  if (answer && typeof answer === "object") {
    for (const key of keys) {
      const found = (answer as Record<string, unknown>)[key];
      if (Array.isArray(found)) return found;
    }
  }
  return [];
}

export const readMemories = (answer: unknown): MemoryFact[] =>
  listOf(answer, "memories", "items", "results")
    .map(readMemory)
    .filter((m): m is MemoryFact => m !== null);

// Tried in this order: work comes before preferences, so "me encanta mi trabajo" is work.
const GUESSES: [Category, RegExp][] = [
  ["relationships", /perr|gat|mam[áa]|pap[áa]|hij|espos|novi|amig|herman|abuel|t[íi][oa]\b/i],
  ["work", /trabaj|oficina|jefe|client|empresa|chamba/i],
  ["preferences", /gusta|prefier|odio|favorit|encanta/i],
  ["health", /al[ée]rgi|medic|doctor|salud|diabet|presi[óo]n/i],
  ["goals", /quiero|meta|lograr|antes de/i],
  ["identity", /me llamo|nac[íi]|cumple|vivo en/i],
];

export function guessCategory(fact: string): Category {
  return GUESSES.find(([, rule]) => rule.test(fact))?.[0] ?? "general";
}

const HOUR = 3_600_000;
const DAY = 24 * HOUR;

/** The expiry's time, or null for a memory kept for ever or an unreadable time. */
export function expiryTime(memory: Pick<MemoryFact, "expires_at">): number | null {
  if (!memory.expires_at) return null;
  const at = Date.parse(memory.expires_at);
  return Number.isFinite(at) ? at : null;
}

/** The classic badge of a temporary memory, or null without a readable expiry. */
export function classicExpiryBadge(
  memory: Pick<MemoryFact, "expires_at" | "ttl_source">,
  now: number,
): { text: string; title: string } | null {
  const at = expiryTime(memory);
  if (at === null) return null;
  const left = at - now;
  const title =
    memory.ttl_source === "user" ? "TTL definido por ti" : "TTL inferido por el asistente";
  let label: string;
  // Rounded up, as the v3 text is: a memory kept "7 days" a second ago still reads 7d.
  if (left <= 0) label = "Expirado";
  else if (left < 2 * HOUR) label = "Expira pronto";
  else if (left < DAY) label = `Expira en ${Math.ceil(left / HOUR)}h`;
  else label = `Temporal · ${Math.ceil(left / DAY)}d`;
  return { text: label, title };
}

/** Who set the expiry, for the classic menu's foot. */
export function ttlOriginText(ttlSource: string | undefined): string {
  if (ttlSource === "user") return "tú";
  if (ttlSource === "llm_inferred") return "asistente";
  return ttlSource ?? "";
}

/** Whole days until the expiry, rounded up and at least 1; null for a permanent memory. */
export function daysLeft(memory: Pick<MemoryFact, "expires_at">, now: number): number | null {
  const at = expiryTime(memory);
  if (at === null) return null;
  return Math.max(1, Math.ceil((at - now) / DAY));
}

const days = (n: number) => `${n} ${n === 1 ? "día" : "días"}`;

export function v3ExpiryText(memory: Pick<MemoryFact, "expires_at">, now: number): string {
  const left = daysLeft(memory, now);
  return left === null ? "Para siempre" : `Olvido en ${days(left)}`;
}

export const MAX_TTL_DAYS = 365;

/** "+7 días": the days left plus a week, never past the box's limit. */
export const extendedTtl = (left: number) => Math.min(MAX_TTL_DAYS, left + 7);

/** The ttl_days that gives a restored memory the time the forgotten one had left. */
export function restoredTtl(memory: Pick<MemoryFact, "expires_at">, now: number): number | null {
  const left = daysLeft(memory, now);
  return left === null ? null : Math.min(MAX_TTL_DAYS, left);
}

export const forgetLater = (n: number) => `Lo olvidaré en ${days(n)}`;

/** A classic days field: a whole number from 1 to 365, else null (the menu then does nothing). */
export function ttlDaysInput(value: string): number | null {
  if (!/^\s*\d+\s*$/.test(value)) return null;
  const n = Number(value);
  return n >= 1 && n <= MAX_TTL_DAYS ? n : null;
}

const CHANNELS: Record<string, string> = {
  voice: "Por voz",
  telegram: "De Telegram",
  whatsapp: "De WhatsApp",
  api: "Por la API de Velmora",
  kiosk: "En el kiosko",
  desktop: "Desde tu computadora",
};

const BY_SOURCE: Record<string, string> = {
  manual: "Me lo dijiste tú",
  chat: "Del chat",
  voice: "Por voz",
  telegram: "De Telegram",
  whatsapp: "De WhatsApp",
  api: "Por la API de Velmora",
  system: "Lo aprendí de tu día",
  nce: "Lo aprendí de tu día",
  gmail: "De tu correo",
  email: "De tu correo",
  ritual: "Del ritual",
};

function fromSource(source: string): string {
  if (!source) return "No sé de dónde";
  return BY_SOURCE[source] ?? `De ${source}`;
}

function conversationLine(origin: MemoryOrigin): string {
  const title = text(origin.conversation_title) || text(origin.title);
  const briefing = origin.is_briefing === true || origin.briefing === true;
  const named = briefing ? "«Tu día»" : title ? `«${title}»` : "";
  const channel = CHANNELS[text(origin.channel)];
  let line: string;
  if (channel) line = named ? `${channel}, en ${named}` : channel;
  else if (named) line = `De la plática ${named}`;
  else line = "Del chat";
  const gone = origin.conversation_deleted === true || origin.conversation_exists === false;
  return gone ? `${line} · la plática ya no está` : line;
}

/** Where a memory came from, in the assistant's words. */
export function originText(memory: Pick<MemoryFact, "origin" | "source">): string {
  const origin = memory.origin;
  switch (origin?.kind) {
    case "conversation":
      return conversationLine(origin);
    case "manual":
      return "Me lo dijiste tú";
    case "agent": {
      const name = text(origin.agent_name) || text(origin.name);
      return name ? `Del agente «${name}»` : "De uno de tus agentes";
    }
    case "rem":
      return "Lo aprendí en la fase REM, de tus pláticas";
    case "rem_confirm":
      return "Me lo confirmaste en «Tu día»";
    case "email":
      return "De tu correo";
    case "ritual":
      return "De cuando nos conocimos";
    case "consolidation": {
      const n = origin.merged_count ?? origin.count;
      return typeof n === "number" ? `Junté ${n} recuerdos parecidos` : "Junté recuerdos parecidos";
    }
    default:
      return fromSource(memory.source);
  }
}

/** How long ago a memory was learned, on the local calendar. */
export function ageText(iso: string, now: number): string {
  const at = Date.parse(iso);
  if (!Number.isFinite(at)) return "";
  const then = new Date(at);
  const today = new Date(now);
  const minutes = Math.floor((now - at) / 60_000);
  if (minutes < 1) return "ahora";
  const sameDay = then.toDateString() === today.toDateString();
  if (sameDay && minutes < 60) return `hace ${minutes} min`;
  if (sameDay) return `hace ${Math.floor(minutes / 60)} h`;
  const midnight = new Date(today.getFullYear(), today.getMonth(), today.getDate()).getTime();
  const dayStart = new Date(then.getFullYear(), then.getMonth(), then.getDate()).getTime();
  const daysBack = Math.round((midnight - dayStart) / DAY);
  if (daysBack === 1) return "ayer";
  if (daysBack < 7) return `el ${WEEKDAYS[then.getDay()]}`;
  return `${then.getDate()} ${SHORT_MONTHS[then.getMonth()]}`;
}

/** "Olvidé «…»": the fact cut to 40 characters. */
export const shortFact = (fact: string) => (fact.length > 40 ? `${fact.slice(0, 40)}…` : fact);

export interface MemoryGroup {
  category: Category;
  items: MemoryFact[];
}

export function groupByCategory(
  memories: MemoryFact[],
  order: readonly Category[] = CATEGORIES,
): MemoryGroup[] {
  return order
    .map((category) => ({ category, items: memories.filter((m) => m.category === category) }))
    .filter((group) => group.items.length > 0);
}

export interface ClassicFilter {
  category: Category | "all";
  importance: Importance | "all";
  text: string;
}

export function filterMemories(memories: MemoryFact[], filter: ClassicFilter): MemoryFact[] {
  const needle = filter.text.trim().toLowerCase();
  return memories.filter(
    (m) =>
      (filter.category === "all" || m.category === filter.category) &&
      (filter.importance === "all" || m.importance === filter.importance) &&
      (!needle || m.fact.toLowerCase().includes(needle)),
  );
}
