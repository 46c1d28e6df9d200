// The v3 event editor's form: its defaults, when "Guardar" may be pressed, and what it sends.
import { dayOf, isoDay, mondayIndex } from "../common/dates";
import { isEventType, type CalendarEvent, type EventType, type Recurrence } from "./events";

export interface EditorForm {
  type: EventType;
  title: string;
  time: string;
  recurrence: Recurrence;
  date: string;
  weekDays: number[];
  notifyApp: boolean;
  notifyVoice: boolean;
  notifyTelegram: boolean;
  remindBefore: number;
}

export const TITLE_LIMIT = 120;

const RECURRENCE_SET = new Set(["once", "daily", "weekly", "monthly"]);

export function newForm(day: Date): EditorForm {
  return {
    type: "appointment",
    title: "",
    time: "09:00",
    recurrence: "once",
    date: isoDay(day),
    weekDays: [mondayIndex(day)],
    notifyApp: true,
    notifyVoice: false,
    notifyTelegram: false,
    remindBefore: 0,
  };
}

export function formOf(event: CalendarEvent, day: Date): EditorForm {
  const date = dayOf(event.date);
  return {
    type: isEventType(event.type) ? event.type : "task",
    title: event.title.slice(0, TITLE_LIMIT),
    time: event.time,
    recurrence: RECURRENCE_SET.has(event.recurrence) ? (event.recurrence as Recurrence) : "once",
    date: date ? isoDay(date) : isoDay(day),
    weekDays: event.weekDays?.length ? [...event.weekDays] : [mondayIndex(day)],
    notifyApp: event.notifyApp ?? false,
    notifyVoice: event.notifyVoice ?? false,
    notifyTelegram: event.notifyTelegram ?? false,
    remindBefore: event.remindBefore ?? 0,
  };
}

export const hasChannel = (form: EditorForm) =>
  form.notifyApp || form.notifyVoice || form.notifyTelegram;

export function formReady(form: EditorForm): boolean {
  if (form.title.trim() === "" || form.time === "") return false;
  if (form.recurrence === "weekly") return form.weekDays.length > 0;
  if (form.recurrence === "once" || form.recurrence === "monthly") return form.date !== "";
  return true;
}

/**
 * What "Guardar" sends. An edited event gets the other repetitions' fields emptied (null, or an
 * empty list), so the box forgets the day of what it was before.
 */
export function editorFields(
  form: EditorForm,
  editing: CalendarEvent | null,
): Record<string, unknown> {
  const fields: Record<string, unknown> = {
    type: form.type,
    title: form.title.trim(),
    description: editing?.description ?? "",
    time: form.time,
    recurrence: form.recurrence,
    enabled: true,
    remindBefore: hasChannel(form) ? form.remindBefore : 0,
    notifyApp: form.notifyApp,
    notifyVoice: form.notifyVoice,
    notifyTelegram: form.notifyTelegram,
  };
  const once = form.recurrence === "once";
  const monthly = form.recurrence === "monthly";
  const weekly = form.recurrence === "weekly";
  if (once || monthly) fields.date = form.date;
  else if (editing) fields.date = null;
  if (weekly) fields.weekDays = [...new Set(form.weekDays)].sort((a, b) => a - b);
  else if (editing) fields.weekDays = [];
  if (monthly) fields.monthDay = dayOf(form.date)?.getDate() ?? null;
  else if (editing) fields.monthDay = null;
  return fields;
}

export const PATCH_TOO_OLD_TEXT =
  "Tu caja todavía no sabe cambiar eventos: actualízala y vuelve a intentarlo.";
export const SAVE_FAILED_TEXT = "No pude guardarlo; tu caja no contestó. Vuelve a intentarlo.";
