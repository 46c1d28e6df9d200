// The month grids of both designs and the classic list of the month's next occurrences.
import { addDays, isoDay, mondayIndex, startOfDay } from "../common/dates";
import { byTime, type CalendarEvent } from "./events";

/** The classic grid: blanks (null) before the 1st and after the last day, up to whole weeks. */
export function classicMonthCells(month: Date): (Date | null)[] {
  const first = new Date(month.getFullYear(), month.getMonth(), 1);
  const days = new Date(month.getFullYear(), month.getMonth() + 1, 0).getDate();
  const cells: (Date | null)[] = Array.from({ length: mondayIndex(first) }, () => null);
  for (let d = 1; d <= days; d += 1) cells.push(new Date(first.getFullYear(), first.getMonth(), d));
  while (cells.length % 7 !== 0) cells.push(null);
  return cells;
}

/** The v3 grid: whole weeks, Monday first, the neighbouring months' days included. */
export function v3MonthCells(month: Date): Date[] {
  const first = new Date(month.getFullYear(), month.getMonth(), 1);
  const start = addDays(first, -mondayIndex(first));
  const last = new Date(month.getFullYear(), month.getMonth() + 1, 0);
  const count = Math.ceil((mondayIndex(first) + last.getDate()) / 7) * 7;
  return Array.from({ length: count }, (_, i) => addDays(start, i));
}

/** A month's cells cut into its weeks, seven to a row. */
export function weeksOf<T>(cells: T[]): T[][] {
  return Array.from({ length: Math.ceil(cells.length / 7) }, (_, w) =>
    cells.slice(w * 7, w * 7 + 7),
  );
}

export const shiftMonth = (month: Date, by: number) =>
  new Date(month.getFullYear(), month.getMonth() + by, 1);

export interface Occurrence {
  day: Date;
  event: CalendarEvent;
}

/**
 * Every (day, event) of the shown month from today on (every day when another month is shown),
 * by day and then time, at most `limit`.
 */
export function upcomingInMonth(
  events: CalendarEvent[],
  month: Date,
  today: Date,
  occurs: (event: CalendarEvent, day: Date) => boolean,
  limit = 20,
): Occurrence[] {
  const sameMonth =
    month.getFullYear() === today.getFullYear() && month.getMonth() === today.getMonth();
  const from = sameMonth ? startOfDay(today).getDate() : 1;
  const days = new Date(month.getFullYear(), month.getMonth() + 1, 0).getDate();
  const found: Occurrence[] = [];
  for (let d = from; d <= days && found.length < limit; d += 1) {
    const day = new Date(month.getFullYear(), month.getMonth(), d);
    const todays = events.filter((e) => occurs(e, day)).sort(byTime);
    for (const event of todays) found.push({ day, event });
  }
  return found.slice(0, limit);
}

export const dayKey = isoDay;

/** The same day of the month `by` months away, or that month's last day when it is shorter. */
export function sameDateMonthsAway(day: Date, by: number): Date {
  const last = new Date(day.getFullYear(), day.getMonth() + by + 1, 0).getDate();
  return new Date(day.getFullYear(), day.getMonth() + by, Math.min(day.getDate(), last));
}

/**
 * Where a key moves the focus in a month grid from `day`: a day either way, a week up or down,
 * the week's Monday or Sunday, the same date a month away; null for a key the grid leaves alone.
 * With `month` given, Home and End stop at that month's own days (a grid with blanks around it).
 */
export function dayForKey(key: string, day: Date, month?: Date): Date | null {
  const clamp = (target: Date) => {
    if (!month) return target;
    const first = new Date(month.getFullYear(), month.getMonth(), 1);
    const last = new Date(month.getFullYear(), month.getMonth() + 1, 0);
    return target < first ? first : target > last ? last : target;
  };
  switch (key) {
    case "ArrowLeft":
      return addDays(day, -1);
    case "ArrowRight":
      return addDays(day, 1);
    case "ArrowUp":
      return addDays(day, -7);
    case "ArrowDown":
      return addDays(day, 7);
    case "Home":
      return clamp(addDays(day, -mondayIndex(day)));
    case "End":
      return clamp(addDays(day, 6 - mondayIndex(day)));
    case "PageUp":
      return sameDateMonthsAway(day, -1);
    case "PageDown":
      return sameDateMonthsAway(day, 1);
    default:
      return null;
  }
}
