// The keyboard inside a month grid: the grid is one Tab stop (the day last focused, else the
// chosen one, else the month's first), and the arrows, Home, End, PageUp and PageDown move the
// focus between days, turning the month when the day they reach is not drawn. Moving only
// focuses; Enter or Space on a day chooses it, as a click does.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { dayOf, isoDay, sameDay } from "../common/dates";
import { dayForKey } from "./month";

export interface DayGridOptions {
  month: Date;
  /** The days the grid draws as cells, in order. */
  days: readonly Date[];
  chosen: Date | null;
  /** Shows the month that holds `day`. */
  onMonth(first: Date): void;
  /** Home and End stop at the month's own days: the grid draws blanks around them. */
  monthOnly?: boolean;
}

export interface DayGrid {
  /** The day's `tabIndex`: 0 for the grid's one stop, -1 for the rest. */
  tabIndexOf(day: Date): 0 | -1;
  /** On each day cell: the day becomes the grid's stop. */
  onDayFocus(day: Date): void;
  /** On the grid. */
  onKeyDown(event: KeyboardEvent<HTMLElement>): void;
}

const firstOf = (day: Date) => new Date(day.getFullYear(), day.getMonth(), 1);

export function useDayGrid({ month, days, chosen, onMonth, monthOnly }: DayGridOptions): DayGrid {
  const [active, setActive] = useState<Date | null>(chosen);
  // Set by a key press: the day to focus once the grid has drawn it (after a month turn).
  const pending = useRef<string | null>(null);
  const grid = useRef<HTMLElement | null>(null);

  useEffect(() => {
    if (chosen) setActive(chosen);
  }, [chosen]);

  useLayoutEffect(() => {
    const iso = pending.current;
    if (!iso) return;
    const cell = grid.current?.querySelector<HTMLElement>(`[data-day="${iso}"]`);
    if (!cell) return;
    pending.current = null;
    cell.focus();
  });

  const drawn = (day: Date | null) => (day ? days.find((d) => sameDay(d, day)) : undefined);
  const stop =
    drawn(active) ??
    drawn(chosen) ??
    days.find((d) => d.getMonth() === month.getMonth() && d.getDate() === 1);

  return {
    tabIndexOf: (day) => (stop && sameDay(day, stop) ? 0 : -1),
    onDayFocus: (day) => {
      if (!active || !sameDay(day, active)) setActive(day);
    },
    onKeyDown: (event) => {
      if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
      const cell = (event.target as HTMLElement).closest<HTMLElement>("[data-day]");
      const from = dayOf(cell?.dataset.day);
      const target = from && dayForKey(event.key, from, monthOnly ? month : undefined);
      if (!target) return;
      event.preventDefault();
      grid.current = event.currentTarget;
      setActive(target);
      const cellOf = (day: Date) =>
        event.currentTarget.querySelector<HTMLElement>(`[data-day="${isoDay(day)}"]`);
      if (drawn(target)) cellOf(target)?.focus();
      else {
        pending.current = isoDay(target);
        onMonth(firstOf(target));
      }
    },
  };
}
