// The calendar's Spanish names, counted as `Date.getMonth()` and `Date.getDay()` count them.

export const MONTHS: readonly string[] = [
  "enero",
  "febrero",
  "marzo",
  "abril",
  "mayo",
  "junio",
  "julio",
  "agosto",
  "septiembre",
  "octubre",
  "noviembre",
  "diciembre",
];

/** The months as the short dates write them ("4 mar"): their first three letters. */
export const SHORT_MONTHS: readonly string[] = MONTHS.map((month) => month.slice(0, 3));

/** Sunday first. */
export const WEEKDAYS: readonly string[] = [
  "domingo",
  "lunes",
  "martes",
  "miércoles",
  "jueves",
  "viernes",
  "sábado",
];

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/**
 * When a device or a session was last seen, in the short form the device lists use: "Nunca",
 * "Ahora" (a clock ahead of this one), "Hace un momento", "Hace 5m", "Hace 3h", "Hace 2d", then
 * day and month once a month has gone by.
 */
export function seenAgo(time: string | null | undefined, now: number = Date.now()): string {
  if (!time) return "Nunca";
  const at = new Date(time).getTime();
  if (Number.isNaN(at)) return "Nunca";
  const ago = now - at;
  if (ago < 0) return "Ahora";
  if (ago < MINUTE) return "Hace un momento";
  if (ago < HOUR) return `Hace ${Math.floor(ago / MINUTE)}m`;
  if (ago < DAY) return `Hace ${Math.floor(ago / HOUR)}h`;
  if (ago < 30 * DAY) return `Hace ${Math.floor(ago / DAY)}d`;
  return new Date(at).toLocaleDateString("es-MX", { day: "numeric", month: "short" });
}
