// Calendar days in the user's own time zone. A day is never read by cutting an ISO time at its
// "T": that gives the UTC day, which in the evening of the Americas is already tomorrow.

/** The local day of a moment as "YYYY-MM-DD". */
export function isoDay(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/**
 * A day written as a date ("2026-03-04", or a date with a time after it, which is ignored) as a
 * local midnight; null when the text is not such a date.
 */
export function dayOf(text: unknown): Date | null {
  if (typeof text !== "string") return null;
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(year, month - 1, day);
  return date.getMonth() === month - 1 && date.getDate() === day ? date : null;
}

/** The local midnight that starts the moment's day. */
export function startOfDay(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

export function addDays(date: Date, days: number): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

export function sameDay(a: Date, b: Date): boolean {
  return isoDay(a) === isoDay(b);
}

/** Monday = 0 … Sunday = 6. */
export function mondayIndex(date: Date): number {
  return (date.getDay() + 6) % 7;
}

/** A moment given as an ISO time, or null when it is missing or unreadable. */
export function momentOf(text: unknown): Date | null {
  if (typeof text !== "string" || text === "") return null;
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}

export { MONTHS, WEEKDAYS } from "../../shell/kit";

export const capitalized = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** "HH:MM" as minutes since midnight, or null. */
export function minutesOf(time: unknown): number | null {
  if (typeof time !== "string") return null;
  const match = /^(\d{1,2}):(\d{2})/.exec(time);
  if (!match) return null;
  const hours = Number(match[1]);
  const minutes = Number(match[2]);
  return hours < 24 && minutes < 60 ? hours * 60 + minutes : null;
}

/** "09:05" reads "9:05". */
export function spokenTime(time: string): string {
  const minutes = minutesOf(time);
  if (minutes === null) return time;
  return `${Math.floor(minutes / 60)}:${String(minutes % 60).padStart(2, "0")}`;
}
