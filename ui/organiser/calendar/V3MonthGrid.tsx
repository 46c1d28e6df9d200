import { useMemo } from "react";
import { isoDay, MONTHS, sameDay } from "../common/dates";
import { byTime, eventsByDayV3, typeColour, type CalendarEvent } from "./events";
import { v3MonthCells, weeksOf } from "./month";
import { useDayGrid } from "./useDayGrid";

const HEADS = ["LUN", "MAR", "MIÉ", "JUE", "VIE", "SÁB", "DOM"];
const TITLES_SHOWN = 2;
const DOTS_SHOWN = 6;

interface CellContent {
  count: number;
  /** The day's earliest once and monthly events, and how many more there are. */
  titled: CalendarEvent[];
  more: number;
  dotted: CalendarEvent[];
}

function cellContent(falling: readonly CalendarEvent[]): CellContent {
  const titled = falling.filter((e) => e.recurrence === "once" || e.recurrence === "monthly");
  const dotted = falling.filter((e) => e.recurrence === "daily" || e.recurrence === "weekly");
  return {
    count: falling.length,
    titled: titled.sort(byTime).slice(0, TITLES_SHOWN),
    more: Math.max(0, titled.length - TITLES_SHOWN),
    dotted: dotted.slice(0, DOTS_SHOWN),
  };
}

export interface V3MonthGridProps {
  month: Date;
  chosen: Date;
  today: Date;
  events: CalendarEvent[];
  onChoose(day: Date): void;
  /** Shows another month without choosing a day: the arrow keys reached a day not drawn. */
  onMonth(first: Date): void;
}

/** The v3 month: whole weeks, titles of once and monthly events, dots for the repeating ones. */
export function V3MonthGrid({ month, chosen, today, events, onChoose, onMonth }: V3MonthGridProps) {
  // Grouped once per month and list of events, not read again for each of the 42 cells.
  const [year, monthIndex] = [month.getFullYear(), month.getMonth()];
  const cells = useMemo(() => v3MonthCells(new Date(year, monthIndex, 1)), [year, monthIndex]);
  const content = useMemo(() => {
    const byDay = eventsByDayV3(events, cells);
    return new Map([...byDay].map(([day, falling]) => [day, cellContent(falling)]));
  }, [events, cells]);
  const grid = useDayGrid({ month, days: cells, chosen, onMonth });
  const cell = (day: Date) => {
    const { count, titled, more, dotted } = content.get(isoDay(day)) ?? cellContent([]);
    const outside = day.getMonth() !== month.getMonth();
    // Named by its own text: the day number is followed, for a screen reader only, by the month
    // and the number of events, then by the titles the cell shows.
    return (
      <button
        key={isoDay(day)}
        type="button"
        role="gridcell"
        data-day={isoDay(day)}
        aria-selected={sameDay(day, chosen)}
        aria-current={sameDay(day, today) ? "date" : undefined}
        tabIndex={grid.tabIndexOf(day)}
        onFocus={() => grid.onDayFocus(day)}
        className={`org-cell${outside ? " fuera" : ""}${sameDay(day, chosen) ? " elegido" : ""}${sameDay(day, today) ? " hoy" : ""}`}
        onClick={() => onChoose(day)}
      >
        <span className="org-cell-n">
          {day.getDate()}
          <span className="sr-only">
            {` de ${MONTHS[day.getMonth()]}, ${count} ${count === 1 ? "evento" : "eventos"}`}
          </span>
        </span>
        {titled.map((e) => (
          <span
            key={e.id}
            className="org-cell-t"
            style={{ color: typeColour(e.type), background: `${typeColour(e.type)}22` }}
          >
            {e.title}
          </span>
        ))}
        {more > 0 && <span className="org-cell-mas">+{more}</span>}
        {dotted.length > 0 && (
          <span className="org-cell-dots" aria-hidden>
            {dotted.map((e) => (
              <span key={e.id} style={{ background: typeColour(e.type) }} />
            ))}
          </span>
        )}
      </button>
    );
  };
  return (
    <div className="org-grid" role="grid" aria-label="Mes" onKeyDown={grid.onKeyDown}>
      <div role="row" className="contents">
        {HEADS.map((h) => (
          <div key={h} role="columnheader" className="org-grid-head">
            {h}
          </div>
        ))}
      </div>
      {weeksOf(cells).map((week) => (
        <div key={isoDay(week[0] ?? month)} role="row" className="contents">
          {week.map(cell)}
        </div>
      ))}
    </div>
  );
}
