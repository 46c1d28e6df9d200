// Short local-time labels for the v3 lists: "hoy 9:05", "ayer 23:59", "3/11 18:40".

function startOfDay(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

const sameDay = (a: Date, b: Date) => startOfDay(a).getTime() === startOfDay(b).getTime();

/** "hoy " or "ayer " and the time, else day/month and the time; "" for nothing or a bad date. */
export function v3DateLabel(
  date: Date | string | number | null | undefined,
  now: Date = new Date(),
): string {
  if (date === null || date === undefined || date === "") return "";
  const when = date instanceof Date ? date : new Date(date);
  if (Number.isNaN(when.getTime())) return "";
  const time = `${when.getHours()}:${String(when.getMinutes()).padStart(2, "0")}`;
  if (sameDay(when, now)) return `hoy ${time}`;
  // Stepping the calendar back one day, not 24 hours, keeps daylight-saving days right.
  const today = startOfDay(now);
  const yesterday = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 1);
  if (sameDay(when, yesterday)) return `ayer ${time}`;
  return `${when.getDate()}/${when.getMonth() + 1} ${time}`;
}
