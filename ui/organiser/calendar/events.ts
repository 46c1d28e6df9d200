// The calendar's events as the box keeps them, and the rules both designs read them by: which
// days an event falls on, its texts and the day column's geometry.
import {
  capitalized,
  dayOf,
  isoDay,
  minutesOf,
  mondayIndex,
  MONTHS,
  spokenTime,
  WEEKDAYS,
} from "../common/dates";

export type EventType = "appointment" | "task" | "routine" | "medication";
export type Recurrence = "once" | "daily" | "weekly" | "monthly";

export interface CalendarEvent {
  id: string;
  /** The box's own word; one outside `EventType` is shown as a task and falls on no day's dots. */
  type: string;
  title: string;
  description: string;
  time: string;
  endTime?: string;
  allDay?: boolean;
  recurrence: string;
  enabled?: boolean;
  date?: string;
  weekDays?: number[];
  monthDay?: number;
  remindBefore?: number;
  notifyApp?: boolean;
  notifyVoice?: boolean;
  notifyTelegram?: boolean;
  location?: string;
  source?: string;
  createdAt?: string;
  [key: string]: unknown;
}

export const TYPE_LABELS: Record<EventType, string> = {
  appointment: "Cita",
  task: "Tarea",
  routine: "Rutina",
  medication: "Medicamento",
};
export const EVENT_TYPES = Object.keys(TYPE_LABELS) as EventType[];

export const TYPE_COLOURS: Record<EventType, string> = {
  appointment: "#3987e5",
  task: "#199e70",
  routine: "#d95926",
  medication: "#9085e9",
};

export const TYPE_PLACEHOLDERS: Record<EventType, string> = {
  appointment: "Ej. Dentista",
  task: "Ej. Pagar el internet",
  routine: "Ej. Meditar 10 minutos",
  medication: "Ej. Vitamina D",
};

export const RECURRENCE_LABELS: Record<Recurrence, string> = {
  once: "Una vez",
  daily: "Diario",
  weekly: "Semanal",
  monthly: "Mensual",
};
export const RECURRENCES = Object.keys(RECURRENCE_LABELS) as Recurrence[];

export const REMINDER_OFFSETS: { minutes: number; label: string }[] = [
  { minutes: 0, label: "A la hora" },
  { minutes: 10, label: "10 min antes" },
  { minutes: 30, label: "30 min antes" },
  { minutes: 60, label: "1 h antes" },
  { minutes: 1440, label: "Un día antes" },
];

export const isEventType = (value: unknown): value is EventType =>
  typeof value === "string" && value in TYPE_LABELS;

export const typeLabel = (type: string) => (isEventType(type) ? TYPE_LABELS[type] : "Evento");
export const typeColour = (type: string) =>
  isEventType(type) ? TYPE_COLOURS[type] : TYPE_COLOURS.task;
export const recurrenceLabel = (recurrence: string) =>
  recurrence in RECURRENCE_LABELS ? RECURRENCE_LABELS[recurrence as Recurrence] : recurrence;

const text = (value: unknown) => (typeof value === "string" ? value : "");
const optionalText = (value: unknown) => (typeof value === "string" ? value : undefined);
const optionalBool = (value: unknown) => (typeof value === "boolean" ? value : undefined);
const optionalNumber = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) ? value : undefined;

/** One event of the box's list, or null when it has no id; missing fields read as empty. */
export function readEvent(raw: unknown): CalendarEvent | null {
  if (!raw || typeof raw !== "object") return null;
  const source = raw as Record<string, unknown>;
  const id = source.id;
  if (typeof id !== "string" && typeof id !== "number") return null;
  return {
    ...source,
    id: String(id),
    type: text(source.type),
    title: text(source.title),
    description: text(source.description),
    time: text(source.time),
    endTime: optionalText(source.endTime),
    allDay: optionalBool(source.allDay),
    recurrence: text(source.recurrence),
    enabled: optionalBool(source.enabled),
    date: optionalText(source.date),
    weekDays: Array.isArray(source.weekDays)
      ? source.weekDays.filter((d): d is number => Number.isInteger(d))
      : undefined,
    monthDay: optionalNumber(source.monthDay),
    remindBefore: optionalNumber(source.remindBefore),
    notifyApp: optionalBool(source.notifyApp),
    notifyVoice: optionalBool(source.notifyVoice),
    notifyTelegram: optionalBool(source.notifyTelegram),
    location: optionalText(source.location),
    source: optionalText(source.source),
    createdAt: optionalText(source.createdAt),
  };
}

export function readEvents(raw: unknown): CalendarEvent[] | null {
  if (!Array.isArray(raw)) return null;
  return raw.map(readEvent).filter((e): e is CalendarEvent => e !== null);
}

function onDate(event: CalendarEvent, day: Date): boolean {
  const date = dayOf(event.date);
  return date !== null && isoDay(date) === isoDay(day);
}

function occursCommon(event: CalendarEvent, day: Date, monthDay: number | undefined): boolean {
  switch (event.recurrence) {
    case "daily":
      return true;
    case "once":
      return onDate(event, day);
    case "weekly":
      return (event.weekDays ?? []).includes(mondayIndex(day));
    case "monthly":
      return (monthDay ?? 0) === day.getDate();
    default:
      return false;
  }
}

/** The classic screens' rule: `enabled` is not looked at, a monthly event needs its `monthDay`. */
export function occursClassic(event: CalendarEvent, day: Date): boolean {
  return occursCommon(event, day, event.monthDay);
}

/** The v3 screens' rule: a disabled event falls on no day; a monthly one may go by its `date`. */
export function occursV3(event: CalendarEvent, day: Date): boolean {
  if (event.enabled === false) return false;
  return occursCommon(event, day, event.monthDay ?? dayOf(event.date)?.getDate());
}

interface DayRule {
  /** Disabled events fall on no day. */
  skipsDisabled: boolean;
  monthDay(event: CalendarEvent): number | undefined;
}

const CLASSIC_RULE: DayRule = { skipsDisabled: false, monthDay: (event) => event.monthDay };
const V3_RULE: DayRule = {
  skipsDisabled: true,
  monthDay: (event) => event.monthDay ?? dayOf(event.date)?.getDate(),
};

function eventsByDay(
  events: readonly CalendarEvent[],
  days: readonly Date[],
  rule: DayRule,
): Map<string, CalendarEvent[]> {
  const cells = days.map((day) => ({
    key: isoDay(day),
    weekDay: mondayIndex(day),
    date: day.getDate(),
  }));
  const byDay = new Map(cells.map((cell) => [cell.key, [] as CalendarEvent[]]));
  const onEach = (event: CalendarEvent, falls: (cell: (typeof cells)[number]) => boolean) => {
    for (const cell of cells) if (falls(cell)) byDay.get(cell.key)?.push(event);
  };
  for (const event of events) {
    if (rule.skipsDisabled && event.enabled === false) continue;
    switch (event.recurrence) {
      case "daily":
        onEach(event, () => true);
        break;
      case "once": {
        const date = dayOf(event.date);
        if (date) byDay.get(isoDay(date))?.push(event);
        break;
      }
      case "weekly": {
        const weekDays = event.weekDays ?? [];
        onEach(event, (cell) => weekDays.includes(cell.weekDay));
        break;
      }
      case "monthly": {
        const monthDay = rule.monthDay(event) ?? 0;
        onEach(event, (cell) => cell.date === monthDay);
        break;
      }
    }
  }
  return byDay;
}

/**
 * The events that fall on each of the days, keyed by `isoDay`, each day's in the events' order:
 * what `occursV3` says for every day, with each event's date read once rather than once a day.
 */
export const eventsByDayV3 = (events: readonly CalendarEvent[], days: readonly Date[]) =>
  eventsByDay(events, days, V3_RULE);

/** The same grouping by `occursClassic`, for the classic grid and its day panel. */
export const eventsByDayClassic = (events: readonly CalendarEvent[], days: readonly Date[]) =>
  eventsByDay(events, days, CLASSIC_RULE);

export const byTime = (a: CalendarEvent, b: CalendarEvent) =>
  a.time < b.time ? -1 : a.time > b.time ? 1 : 0;

// ---- the v3 day column -------------------------------------------------------------------------

export const COLUMN_FIRST_HOUR = 7;
export const COLUMN_LAST_HOUR = 23;
export const HOUR_PX = 32;
export const COLUMN_PX = (COLUMN_LAST_HOUR - COLUMN_FIRST_HOUR) * HOUR_PX;
const MIN_BLOCK_PX = 28;
const COMPACT_BELOW_PX = 44;

export interface DayBlock {
  top: number;
  height: number;
  /** A short block shows only a dot and the start time beside its title. */
  compact: boolean;
}

/** Where an event's block sits in the day column, kept inside the column. */
export function dayBlock(event: Pick<CalendarEvent, "time" | "endTime">): DayBlock {
  const start = minutesOf(event.time) ?? COLUMN_FIRST_HOUR * 60;
  const end = minutesOf(event.endTime);
  const duration = end === null ? 30 : Math.max(15, end - start);
  const height = Math.min(COLUMN_PX, Math.max(MIN_BLOCK_PX, (duration / 60) * HOUR_PX - 3));
  const wanted = (start / 60 - COLUMN_FIRST_HOUR) * HOUR_PX;
  const top = Math.min(Math.max(0, wanted), COLUMN_PX - height);
  return { top, height, compact: height < COMPACT_BELOW_PX };
}

/** The now line's place, or null outside 7:00 to 23:00. */
export function nowLineTop(now: Date): number | null {
  const hours = now.getHours() + now.getMinutes() / 60;
  if (hours < COLUMN_FIRST_HOUR || hours > COLUMN_LAST_HOUR) return null;
  return (hours - COLUMN_FIRST_HOUR) * HOUR_PX;
}

// ---- texts -------------------------------------------------------------------------------------

const PLURAL_WEEKDAYS = [
  "lunes",
  "martes",
  "miércoles",
  "jueves",
  "viernes",
  "sábados",
  "domingos",
];

/** "a, b y c". */
export function joinedWithY(parts: string[]): string {
  if (parts.length <= 1) return parts.join("");
  return `${parts.slice(0, -1).join(", ")} y ${parts[parts.length - 1]}`;
}

/** "martes 4 de marzo". */
export const longDay = (day: Date) =>
  `${WEEKDAYS[day.getDay()]} ${day.getDate()} de ${MONTHS[day.getMonth()]}`;

/** "Lun, 3 de Marzo", as the classic day panel titles a day. */
export const classicDayTitle = (day: Date) =>
  `${capitalized(WEEKDAYS[day.getDay()].slice(0, 3))}, ${day.getDate()} de ${capitalized(MONTHS[day.getMonth()])}`;

type WhenFields = Pick<CalendarEvent, "recurrence" | "date" | "weekDays" | "monthDay">;

function weekdayNames(weekDays: number[]): string[] {
  return [...new Set(weekDays)]
    .filter((d) => d >= 0 && d <= 6)
    .sort((a, b) => a - b)
    .map((d) => PLURAL_WEEKDAYS[d]);
}

const monthDayOf = (event: WhenFields) => event.monthDay ?? dayOf(event.date)?.getDate();

/** The repetition as a sentence reads it: "todos los días", "los lunes y miércoles", … */
export function whenWords(event: WhenFields): string {
  switch (event.recurrence) {
    case "daily":
      return "todos los días";
    case "weekly": {
      const names = weekdayNames(event.weekDays ?? []);
      return names.length ? `los ${joinedWithY(names)}` : "los días que elijas";
    }
    case "monthly": {
      const day = monthDayOf(event);
      return day ? `el día ${day} de cada mes` : "el día que elijas";
    }
    default: {
      const day = dayOf(event.date);
      return day ? `el ${longDay(day)}` : "el día que elijas";
    }
  }
}

/** The card's when: "Todos los días · 9:00", "martes 4 de marzo · 9:00 a 10:00", … */
export function cardWhen(event: CalendarEvent): string {
  const day = dayOf(event.date);
  const repeat =
    event.recurrence === "once" || !(event.recurrence in RECURRENCE_LABELS)
      ? day
        ? capitalized(longDay(day))
        : ""
      : capitalized(whenWords(event));
  const hours = event.allDay
    ? "todo el día"
    : `${spokenTime(event.time)}${event.endTime ? ` a ${spokenTime(event.endTime)}` : ""}`;
  return repeat ? `${repeat} · ${hours}` : hours;
}

/** "30 minutos antes", "1 hora antes", "2 horas antes", "un día antes". */
export function offsetWords(minutes: number): string {
  if (minutes >= 1440) return "un día antes";
  if (minutes >= 60 && minutes % 60 === 0) {
    const hours = minutes / 60;
    return `${hours} ${hours === 1 ? "hora" : "horas"} antes`;
  }
  return `${minutes} ${minutes === 1 ? "minuto" : "minutos"} antes`;
}

export interface SummaryInput extends WhenFields {
  title: string;
  time: string;
  notifyApp: boolean;
  notifyVoice: boolean;
  notifyTelegram: boolean;
  remindBefore: number;
}

export function channelWords(input: Omit<SummaryInput, keyof WhenFields | "title" | "time">) {
  const channels: string[] = [];
  if (input.notifyApp) channels.push("en la app");
  if (input.notifyVoice) channels.push("por voz");
  if (input.notifyTelegram) channels.push("por Telegram");
  return channels;
}

/** The editor's spoken-style summary of what will be saved. */
export function eventSummary(input: SummaryInput): string {
  const title = input.title.trim();
  const channels = channelWords(input);
  const when = whenWords(input);
  const time = input.time ? spokenTime(input.time) : "…";
  if (channels.length === 0 || input.remindBefore <= 0) {
    const notice = channels.length ? `te aviso ${joinedWithY(channels)}` : "no te aviso";
    const sentence = `${notice} ${when} a las ${time}.`;
    return title ? `«${title}»: ${sentence}` : capitalized(sentence);
  }
  const lead = title ? `«${title}» es` : "Es";
  return `${lead} ${when} a las ${time}; te aviso ${joinedWithY(channels)} ${offsetWords(input.remindBefore)}.`;
}

/** What the card says about the reminder offset: "A la hora", "30 minutos antes", "Un día antes". */
export const cardOffset = (minutes: number) =>
  minutes <= 0 ? "A la hora" : capitalized(offsetWords(minutes));

/** The fields that "Deshacer" posts again after a deletion: what the box gave but did not make. */
export function eventForUndo(event: CalendarEvent): Record<string, unknown> {
  const made = new Set(["id", "createdAt", "source", "endTime", "allDay", "location"]);
  return Object.fromEntries(
    Object.entries(event).filter(([key, value]) => !made.has(key) && value !== undefined),
  );
}
