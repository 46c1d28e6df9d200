// The classic "Nuevo evento" dialog: a task at 09:00, once, on the chosen day, reminded by the app.
import { cx as clsx } from "../../shell/kit";
import { useState } from "react";
import { ModalDialog } from "../../shell/dialogs";
import { dayOf, isoDay } from "../common/dates";
import {
  EVENT_TYPES,
  RECURRENCES,
  RECURRENCE_LABELS,
  TYPE_LABELS,
  type EventType,
  type Recurrence,
} from "./events";

// On screen Sunday comes first; the box counts Monday as 0.
const DAY_BUTTONS = [
  { label: "D", day: 6 },
  { label: "L", day: 0 },
  { label: "M", day: 1 },
  { label: "X", day: 2 },
  { label: "J", day: 3 },
  { label: "V", day: 4 },
  { label: "S", day: 5 },
];

export interface NewEventDialogProps {
  isOpen: boolean;
  day: Date;
  onClose(): void;
  onSave(fields: Record<string, unknown>): void;
}

/** The fields "Guardar" sends; only the repetition's own day field goes with them. */
export function classicEventFields(form: {
  type: EventType;
  title: string;
  time: string;
  recurrence: Recurrence;
  date: string;
  weekDays: number[];
  notifyApp: boolean;
  notifyVoice: boolean;
  notifyTelegram: boolean;
}): Record<string, unknown> {
  const fields: Record<string, unknown> = {
    type: form.type,
    title: form.title.trim(),
    description: "",
    time: form.time,
    recurrence: form.recurrence,
    enabled: true,
    notifyApp: form.notifyApp,
    notifyVoice: form.notifyVoice,
    notifyTelegram: form.notifyTelegram,
  };
  if (form.recurrence === "once") fields.date = form.date;
  if (form.recurrence === "weekly") fields.weekDays = [...form.weekDays].sort((a, b) => a - b);
  if (form.recurrence === "monthly") fields.monthDay = dayOf(form.date)?.getDate();
  return fields;
}

export function NewEventDialog({ isOpen, day, onClose, onSave }: NewEventDialogProps) {
  const [type, setType] = useState<EventType>("task");
  const [title, setTitle] = useState("");
  const [time, setTime] = useState("09:00");
  const [recurrence, setRecurrence] = useState<Recurrence>("once");
  const [date, setDate] = useState(isoDay(day));
  const [weekDays, setWeekDays] = useState<number[]>([]);
  const [notifyApp, setNotifyApp] = useState(true);
  const [notifyVoice, setNotifyVoice] = useState(false);
  const [notifyTelegram, setNotifyTelegram] = useState(false);
  const [shownFor, setShownFor] = useState<string | null>(null);

  // Each opening starts from the defaults, on the day chosen at that moment.
  const opening = isOpen ? isoDay(day) : null;
  if (opening !== shownFor) {
    setShownFor(opening);
    if (opening) {
      setType("task");
      setTitle("");
      setTime("09:00");
      setRecurrence("once");
      setDate(opening);
      setWeekDays([]);
      setNotifyApp(true);
      setNotifyVoice(false);
      setNotifyTelegram(false);
    }
  }

  const ready =
    title.trim() !== "" &&
    time !== "" &&
    !(recurrence === "weekly" && weekDays.length === 0) &&
    !((recurrence === "once" || recurrence === "monthly") && date === "");

  const save = () => {
    if (!ready) return;
    onSave(
      classicEventFields({
        type,
        title,
        time,
        recurrence,
        date,
        weekDays,
        notifyApp,
        notifyVoice,
        notifyTelegram,
      }),
    );
  };

  const toggleDay = (d: number) =>
    setWeekDays((now) => (now.includes(d) ? now.filter((x) => x !== d) : [...now, d]));
  const field =
    "mt-1 w-full rounded-vel-sm border border-vel-border-strong bg-transparent px-3 py-2";
  const chip = (on: boolean) =>
    clsx(
      "rounded-full border px-3 py-1 text-sm",
      on ? "border-accent bg-accent text-white" : "border-vel-border-strong",
    );

  return (
    <ModalDialog
      isOpen={isOpen}
      onClose={onClose}
      title="Nuevo evento"
      footer={
        <div className="flex justify-end gap-2">
          <button type="button" className="rounded-vel-sm px-4 py-2" onClick={onClose}>
            Cancelar
          </button>
          <button
            type="button"
            className="rounded-vel-sm bg-accent px-4 py-2 text-white disabled:opacity-50"
            disabled={!ready}
            onClick={save}
          >
            Guardar
          </button>
        </div>
      }
    >
      <div className="flex flex-col gap-4 text-sm">
        <fieldset>
          <legend className="font-medium">Tipo</legend>
          <div className="mt-1 flex flex-wrap gap-2">
            {EVENT_TYPES.map((t) => (
              <button
                key={t}
                type="button"
                aria-pressed={type === t}
                className={chip(type === t)}
                onClick={() => setType(t)}
              >
                {TYPE_LABELS[t]}
              </button>
            ))}
          </div>
        </fieldset>
        <label className="font-medium">
          Nombre
          <input
            className={field}
            value={title}
            required
            placeholder="ej. Tomar medicina, Reunión..."
            onChange={(e) => setTitle(e.target.value)}
          />
        </label>
        <label className="font-medium">
          Hora
          <input
            className={field}
            type="time"
            value={time}
            onChange={(e) => setTime(e.target.value)}
          />
        </label>
        <fieldset>
          <legend className="font-medium">Repetición</legend>
          <div className="mt-1 flex flex-wrap gap-2">
            {RECURRENCES.map((r) => (
              <button
                key={r}
                type="button"
                aria-pressed={recurrence === r}
                className={chip(recurrence === r)}
                onClick={() => setRecurrence(r)}
              >
                {RECURRENCE_LABELS[r]}
              </button>
            ))}
          </div>
        </fieldset>
        {recurrence === "once" && (
          <label className="font-medium">
            Fecha
            <input
              className={field}
              type="date"
              value={date}
              onChange={(e) => setDate(e.target.value)}
            />
          </label>
        )}
        {recurrence === "weekly" && (
          <fieldset>
            <legend className="font-medium">Días</legend>
            <div className="mt-1 flex gap-1">
              {DAY_BUTTONS.map(({ label, day: d }) => (
                <button
                  key={d}
                  type="button"
                  aria-pressed={weekDays.includes(d)}
                  className={chip(weekDays.includes(d))}
                  onClick={() => toggleDay(d)}
                >
                  {label}
                </button>
              ))}
            </div>
          </fieldset>
        )}
        <fieldset>
          <legend className="font-medium">Avisos</legend>
          <div className="mt-1 flex gap-4">
            {(
              [
                ["App", notifyApp, setNotifyApp],
                ["Voz", notifyVoice, setNotifyVoice],
                ["Telegram", notifyTelegram, setNotifyTelegram],
              ] as const
            ).map(([label, on, set]) => (
              <label key={label} className="flex items-center gap-1">
                <input type="checkbox" checked={on} onChange={(e) => set(e.target.checked)} />
                {label}
              </label>
            ))}
          </div>
        </fieldset>
      </div>
    </ModalDialog>
  );
}
