// Alarms as the box keeps them, and how the screen reads their repetition and next ring.
import { SHORT_MONTHS } from "../../shell/kit";
import { addDays, sameDay, startOfDay } from "../common/dates";

export interface Alarm {
  id: string;
  label: string;
  scheduled_at: string;
  rrule?: string | null;
  is_active: boolean;
  snoozed_until?: string | null;
  with_briefing?: boolean;
}

/** What the box sends when an alarm rings. */
export interface AlarmFired {
  type: "alarm_fired";
  alarm_id: string;
  label?: string;
  created_at?: string;
  briefing?: string | null;
  snooze_minutes?: number;
}

const WHOLE_RULES: Record<string, string> = {
  "FREQ=DAILY": "Todos los días",
  "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR": "Lunes a viernes",
  "FREQ=WEEKLY;BYDAY=SA,SU": "Fines de semana",
  "FREQ=WEEKLY": "Cada semana",
  "FREQ=MONTHLY": "Cada mes",
};

const DAY_NAMES: Record<string, string> = {
  MO: "lun",
  TU: "mar",
  WE: "mié",
  TH: "jue",
  FR: "vie",
  SA: "sáb",
  SU: "dom",
};

/** The words for a recurrence rule: the whole rule's name, else its days, else "Recurrente". */
export function repeatLabel(rule: string): string {
  const whole = WHOLE_RULES[rule];
  if (whole) return whole;
  const days = rule
    .split(";")
    .map((part) => part.split("="))
    .find(([key]) => key === "BYDAY")?.[1];
  if (days)
    return `Cada ${days
      .split(",")
      .map((d) => DAY_NAMES[d] ?? d)
      .join(", ")}`;
  return "Recurrente";
}

/** 24-hour "HH:MM" as Mexican Spanish writes it. */
export const clockText = (at: Date) =>
  at.toLocaleTimeString("es-MX", { hour: "2-digit", minute: "2-digit", hour12: false });

/** When the alarm rings next: its repetition or its day, then the time. */
export function alarmTimeText(alarm: Alarm, now: Date): string {
  const at = new Date(alarm.scheduled_at);
  if (Number.isNaN(at.getTime())) return "";
  const time = clockText(at);
  if (alarm.rrule) return `${repeatLabel(alarm.rrule)} · ${time}`;
  const today = startOfDay(now);
  if (sameDay(at, today)) return `Hoy · ${time}`;
  if (sameDay(at, addDays(today, 1))) return `Mañana · ${time}`;
  return `${at.getDate()} ${SHORT_MONTHS[at.getMonth()]} · ${time}`;
}

export const isSnoozed = (alarm: Alarm, now: Date) =>
  !!alarm.snoozed_until && Date.parse(alarm.snoozed_until) > now.getTime();

export const byScheduledAt = (a: Alarm, b: Alarm) =>
  Date.parse(a.scheduled_at) - Date.parse(b.scheduled_at);

/** Reads a socket message as a ringing alarm; null for anything else. */
export function firedAlarm(message: { type: string; [key: string]: unknown }): AlarmFired | null {
  if (message.type !== "alarm_fired") return null;
  const id = message.alarm_id;
  if (typeof id !== "string" && typeof id !== "number") return null;
  const minutes = message.snooze_minutes;
  return {
    type: "alarm_fired",
    alarm_id: String(id),
    label: typeof message.label === "string" ? message.label : undefined,
    created_at: typeof message.created_at === "string" ? message.created_at : undefined,
    briefing: typeof message.briefing === "string" && message.briefing ? message.briefing : null,
    snooze_minutes:
      typeof minutes === "number" && Number.isFinite(minutes) && minutes > 0 ? minutes : undefined,
  };
}
