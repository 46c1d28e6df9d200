// The daily briefing's record as the box stores it, and the small rules the section applies.

export type Channel = "voice" | "text" | "telegram";
export type TriggerId = "on_greeting" | "on_arrival" | "scheduled";
export type Style = "concise" | "standard" | "detailed";

export interface Trigger {
  enabled: boolean;
  channels: Channel[];
  hour?: number;
  minute?: number;
}

/** The record; keys this section does not show stay as the box gave them. */
export interface BriefingSettings {
  enabled: boolean;
  triggers: Record<TriggerId, Trigger>;
  content: Record<string, boolean>;
  quiet_hours: { enabled: boolean; start: string; end: string };
  style: Style;
  version: number;
  [key: string]: unknown;
}

export const DEFAULT_BRIEFING: BriefingSettings = {
  enabled: true,
  triggers: {
    on_greeting: { enabled: true, channels: ["voice", "text", "telegram"] },
    on_arrival: { enabled: true, channels: ["voice"] },
    scheduled: { enabled: false, hour: 9, minute: 0, channels: ["telegram"] },
  },
  content: { agenda: true, tasks: true, items: true, nce_insights: false, weather: false },
  quiet_hours: { enabled: false, start: "22:00", end: "07:00" },
  style: "standard",
  version: 1,
};

/** Fills what a record from the box lacks, keeping every key it has. */
export function briefingOf(raw: unknown): BriefingSettings {
  const r = raw && typeof raw === "object" ? (raw as Record<string, unknown>) : {};
  const triggers = (r.triggers && typeof r.triggers === "object" ? r.triggers : {}) as Record<
    string,
    unknown
  >;
  const trigger = (id: TriggerId): Trigger => ({
    ...DEFAULT_BRIEFING.triggers[id],
    ...(triggers[id] && typeof triggers[id] === "object" ? (triggers[id] as Trigger) : {}),
  });
  return {
    ...DEFAULT_BRIEFING,
    ...r,
    triggers: {
      ...triggers,
      on_greeting: trigger("on_greeting"),
      on_arrival: trigger("on_arrival"),
      scheduled: trigger("scheduled"),
    },
    content: { ...DEFAULT_BRIEFING.content, ...(r.content as Record<string, boolean> | undefined) },
    quiet_hours: {
      ...DEFAULT_BRIEFING.quiet_hours,
      ...(r.quiet_hours as BriefingSettings["quiet_hours"] | undefined),
    },
  } as BriefingSettings;
}

/** A minute typed by hand: not a number or below 0 is 0, above 59 is 59. */
export function clampMinute(typed: string): number {
  const value = Number.parseInt(typed, 10);
  if (!Number.isFinite(value) || value < 0) return 0;
  return Math.min(59, value);
}

export const twoDigits = (n: number) => String(n).padStart(2, "0");

/** A chosen channel leaves; another joins at the end. */
export function toggledChannel(channels: Channel[], channel: Channel): Channel[] {
  return channels.includes(channel)
    ? channels.filter((c) => c !== channel)
    : [...channels, channel];
}

export const crossesMidnight = (start: string, end: string) => start > end;

/** How long ago the last run was, as "Último briefing" says it. */
export function runAge(createdAt: unknown, now: number): string {
  const at = typeof createdAt === "string" ? Date.parse(createdAt) : NaN;
  if (Number.isNaN(at)) return "";
  const minutes = Math.floor((now - at) / 60_000);
  if (minutes < 1) return "hace un momento";
  if (minutes < 60) return `hace ${minutes} min`;
  if (minutes < 24 * 60) return `hace ${Math.floor(minutes / 60)} h`;
  return new Date(at).toLocaleString("es-MX", {
    day: "numeric",
    month: "short",
    hour: "2-digit",
    minute: "2-digit",
  });
}

export const CHANNEL_LABELS: Record<Channel, string> = {
  voice: "Voz",
  text: "Chat",
  telegram: "Telegram",
};

export const CONTENT: { key: string; label: string; hint: string }[] = [
  { key: "agenda", label: "Agenda", hint: "Eventos del día" },
  { key: "tasks", label: "Tareas", hint: "Pendientes asignados" },
  { key: "items", label: "Recordatorios", hint: "Items con fecha de vencimiento" },
  { key: "nce_insights", label: "Aprendizajes", hint: "Patrones detectados durante la noche" },
  { key: "weather", label: "Clima", hint: "Temperatura y lluvia de tu zona" },
];

export const STYLES: { key: Style; label: string; hint: string }[] = [
  { key: "concise", label: "Conciso", hint: "1 oración, sólo lo urgente" },
  { key: "standard", label: "Estándar", hint: "2–3 oraciones, natural" },
  { key: "detailed", label: "Detallado", hint: "3–4 oraciones, con contexto" },
];

export const TRIGGERS: { id: TriggerId; label: string; hint: string }[] = [
  {
    id: "on_greeting",
    label: "Al saludarte",
    hint: "Cuando dices «hola», «buenos días», «qué pendientes hay», etc.",
  },
  {
    id: "on_arrival",
    label: "Cuando llegas a casa",
    hint: "Al detectar que te conectas (presencia AWAY → PRESENT).",
  },
  {
    id: "scheduled",
    label: "A una hora fija",
    hint: "Te lo enviamos automáticamente a la hora que prefieras.",
  },
];
