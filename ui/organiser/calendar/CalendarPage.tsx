// The classic "Calendario" tab: the month grid, the chosen day's events, the month's next ones and
// the creation dialog. The box keeps the list; the page reloads it after each change.
import { cx as clsx } from "../../shell/kit";
import { Bell, ChevronLeft, ChevronRight, Mic, Plus, Send, Trash2 } from "lucide-react";
import { useMemo, useState } from "react";
import { capitalized, isoDay, MONTHS, sameDay, startOfDay } from "../common/dates";
import { EventTypeIcon } from "./EventTypeIcon";
import {
  byTime,
  classicDayTitle,
  EVENT_TYPES,
  eventsByDayClassic,
  occursClassic,
  recurrenceLabel,
  typeColour,
  typeLabel,
  type CalendarEvent,
} from "./events";
import { classicMonthCells, shiftMonth, upcomingInMonth, weeksOf } from "./month";
import { NewEventDialog } from "./NewEventDialog";
import { useDayGrid } from "./useDayGrid";
import { useEvents } from "./useEvents";

const HEADS = ["L", "M", "X", "J", "V", "S", "D"];

export const CREATE_FAILED_TEXT = "No se pudo crear el evento";

export function CalendarPage() {
  const { events, addEvent, deleteEvent } = useEvents();
  const today = startOfDay(new Date());
  const [month, setMonth] = useState(() => new Date(today.getFullYear(), today.getMonth(), 1));
  const [chosen, setChosen] = useState<Date | null>(today);
  const [dialog, setDialog] = useState(false);
  const [failed, setFailed] = useState(false);

  const cells = useMemo(() => classicMonthCells(month), [month]);
  // Each day's types come from one pass over the events per month and list, not one per cell.
  const byDay = useMemo(
    () =>
      eventsByDayClassic(
        events,
        cells.filter((day): day is Date => day !== null),
      ),
    [events, cells],
  );
  const grid = useDayGrid({
    month,
    days: useMemo(() => cells.filter((day): day is Date => day !== null), [cells]),
    chosen,
    onMonth: setMonth,
    monthOnly: true,
  });
  const dayEvents = chosen ? events.filter((e) => occursClassic(e, chosen)).sort(byTime) : [];
  const upcoming = upcomingInMonth(events, month, today, occursClassic);

  const choose = (day: Date) => {
    setChosen(day);
    setMonth(new Date(day.getFullYear(), day.getMonth(), 1));
  };

  const save = (fields: Record<string, unknown>) => {
    setDialog(false);
    setFailed(false);
    void addEvent(fields).then((created) => setFailed(created === null));
  };

  return (
    <div className="mx-auto flex h-full max-w-5xl flex-col gap-4 overflow-y-auto p-6">
      <header className="flex items-center gap-2">
        <h1 className="mr-auto text-2xl font-semibold">Calendario</h1>
        <button
          type="button"
          className="rounded-vel-sm border border-vel-border-strong px-3 py-1.5 text-sm"
          onClick={() => choose(today)}
        >
          Hoy
        </button>
        <button
          type="button"
          aria-label="Nuevo evento"
          className="flex items-center gap-1 rounded-vel-sm bg-accent px-3 py-1.5 text-sm text-white"
          onClick={() => setDialog(true)}
        >
          <Plus size={16} aria-hidden /> Nuevo
        </button>
      </header>
      {failed && (
        <p role="alert" className="rounded-vel-sm bg-red-500/10 px-3 py-2 text-sm text-red-700">
          {CREATE_FAILED_TEXT}
        </p>
      )}
      <div className="grid gap-4 md:grid-cols-[1fr_20rem]">
        <section aria-label="Mes" className="rounded-vel-md bg-vel-surface p-4 shadow-vel-sm">
          <div className="mb-3 flex items-center justify-between">
            <button
              type="button"
              aria-label="Mes anterior"
              onClick={() => setMonth(shiftMonth(month, -1))}
            >
              <ChevronLeft aria-hidden />
            </button>
            <h2 className="font-medium">
              {capitalized(MONTHS[month.getMonth()])} {month.getFullYear()}
            </h2>
            <button
              type="button"
              aria-label="Mes siguiente"
              onClick={() => setMonth(shiftMonth(month, 1))}
            >
              <ChevronRight aria-hidden />
            </button>
          </div>
          <div
            className="grid grid-cols-7 gap-1 text-center text-sm"
            role="grid"
            aria-label="Mes"
            onKeyDown={grid.onKeyDown}
          >
            <div role="row" className="contents">
              {HEADS.map((h) => (
                <div key={h} role="columnheader" className="text-xs text-vel-text-secondary">
                  {h}
                </div>
              ))}
            </div>
            {weeksOf(cells).map((week, w) => (
              <div key={w} role="row" className="contents">
                {week.map((day, i) => {
                  if (!day) return <div key={`blank-${i}`} role="gridcell" />;
                  const falling = byDay.get(isoDay(day)) ?? [];
                  const types = EVENT_TYPES.filter((t) => falling.some((e) => e.type === t));
                  const isToday = sameDay(day, today);
                  const isChosen = chosen !== null && sameDay(day, chosen);
                  return (
                    <button
                      key={isoDay(day)}
                      type="button"
                      role="gridcell"
                      aria-selected={isChosen}
                      aria-current={isToday ? "date" : undefined}
                      data-day={isoDay(day)}
                      tabIndex={grid.tabIndexOf(day)}
                      onFocus={() => grid.onDayFocus(day)}
                      onClick={() => setChosen(day)}
                      className={clsx(
                        "flex h-12 flex-col items-center justify-center rounded-vel-sm",
                        isChosen && "bg-accent-light text-accent-light-fg",
                      )}
                    >
                      <span
                        className={clsx(
                          "flex h-7 w-7 items-center justify-center rounded-full",
                          isToday && "border-2 border-accent font-semibold",
                        )}
                      >
                        {day.getDate()}
                        <span className="sr-only">{` de ${MONTHS[day.getMonth()]}`}</span>
                      </span>
                      <span className="flex h-1.5 gap-0.5" aria-hidden>
                        {types.slice(0, 3).map((t) => (
                          <span
                            key={t}
                            className="h-1.5 w-1.5 rounded-full"
                            style={{ background: typeColour(t) }}
                          />
                        ))}
                      </span>
                    </button>
                  );
                })}
              </div>
            ))}
          </div>
        </section>
        <DayPanel day={chosen} today={today} events={dayEvents} onDelete={deleteEvent} />
      </div>
      {events.length === 0 ? (
        <section className="flex flex-col items-center gap-2 rounded-vel-md bg-vel-surface p-8 text-center">
          <p className="font-medium">Sin eventos programados</p>
          <p className="text-sm text-vel-text-secondary">Crea tu primera rutina o cita</p>
          <button
            type="button"
            className="flex items-center rounded-vel-sm bg-accent px-3 py-1.5 text-sm text-white"
            onClick={() => setDialog(true)}
          >
            <Plus size={16} aria-hidden /> Crear evento
          </button>
        </section>
      ) : (
        <section aria-label="Próximos este mes" className="rounded-vel-md bg-vel-surface p-4">
          <h2 className="mb-2 font-medium">Próximos este mes</h2>
          <ul className="flex flex-col gap-1">
            {upcoming.map(({ day, event }) => (
              <li key={`${isoDay(day)}-${event.id}`}>
                <button
                  type="button"
                  className="flex w-full items-center gap-2 rounded-vel-sm px-2 py-1 text-left text-sm hover:bg-vel-surface-hover"
                  onClick={() => setChosen(day)}
                >
                  <EventTypeIcon type={event.type} size={14} aria-hidden />
                  <span className="w-28 text-vel-text-secondary">{classicDayTitle(day)}</span>
                  <span className="w-12 tabular-nums">{event.time}</span>
                  <span className="truncate">{event.title}</span>
                </button>
              </li>
            ))}
          </ul>
        </section>
      )}
      <NewEventDialog
        isOpen={dialog}
        day={chosen ?? today}
        onClose={() => setDialog(false)}
        onSave={save}
      />
    </div>
  );
}

function DayPanel({
  day,
  today,
  events,
  onDelete,
}: {
  day: Date | null;
  today: Date;
  events: CalendarEvent[];
  onDelete(id: string): Promise<boolean>;
}) {
  if (!day) {
    return (
      <section className="rounded-vel-md bg-vel-surface p-4 text-sm text-vel-text-secondary">
        Selecciona un día
      </section>
    );
  }
  return (
    <section aria-label="Día elegido" className="rounded-vel-md bg-vel-surface p-4">
      <h2 className="font-medium">{sameDay(day, today) ? "Hoy" : classicDayTitle(day)}</h2>
      <p className="text-xs text-vel-text-secondary">
        {events.length} {events.length === 1 ? "evento" : "eventos"}
      </p>
      {events.length === 0 ? (
        <div className="mt-4 text-center text-sm">
          <p>Sin eventos</p>
          <p className="text-vel-text-secondary">Toca + para añadir uno</p>
        </div>
      ) : (
        <ul className="mt-3 flex flex-col gap-2">
          {events.map((event) => (
            <li
              key={event.id}
              className="flex items-center gap-2 rounded-vel-sm bg-vel-surface-2 p-2"
            >
              <EventTypeIcon
                type={event.type}
                size={16}
                style={{ color: typeColour(event.type) }}
                aria-label={typeLabel(event.type)}
              />
              <div className="min-w-0 flex-1">
                <p className="truncate text-sm font-medium">{event.title}</p>
                <p className="flex items-center gap-1 text-xs text-vel-text-secondary">
                  {event.time} · {recurrenceLabel(event.recurrence)}
                  {event.notifyApp && <Bell size={12} aria-label="App" />}
                  {event.notifyVoice && <Mic size={12} aria-label="Voz" />}
                  {event.notifyTelegram && <Send size={12} aria-label="Telegram" />}
                </p>
              </div>
              <button
                type="button"
                aria-label={`Eliminar ${event.title}`}
                onClick={() => void onDelete(event.id)}
              >
                <Trash2 size={16} aria-hidden />
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
