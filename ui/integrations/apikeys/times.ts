import { SHORT_MONTHS, WEEKDAYS } from "../../shell/kit";
// When something happened, as the v3 keys tab says it: today and yesterday with the hour, the
// weekday within the last week, else the day and the short month.

const startOfDay = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
const hour = (d: Date) => `${d.getHours()}:${String(d.getMinutes()).padStart(2, "0")}`;

/** "hoy a las 9:05", "ayer a las 18:30", "el martes", "3 mar"; "" for no date. */
export function keyTime(value: string | null, now: number): string {
  if (!value) return "";
  const at = new Date(value);
  if (Number.isNaN(at.getTime())) return "";
  const days = Math.round((startOfDay(new Date(now)) - startOfDay(at)) / 86_400_000);
  if (days <= 0) return `hoy a las ${hour(at)}`;
  if (days === 1) return `ayer a las ${hour(at)}`;
  if (days < 7) return `el ${WEEKDAYS[at.getDay()]}`;
  return `${at.getDate()} ${SHORT_MONTHS[at.getMonth()]}`;
}

/** "1 conversación", "1,234 conversaciones": the count grouped as in Mexico. */
export function conversationCount(n: number): string {
  return n === 1 ? "1 conversación" : `${n.toLocaleString("es-MX")} conversaciones`;
}
