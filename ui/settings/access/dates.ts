// Dates in the classic panels: short day and time in Mexican Spanish, nothing for no date. One
// formatter for every row: a list of a key's calls formats hundreds of them at a time.
const SHORT = new Intl.DateTimeFormat("es-MX", { dateStyle: "short", timeStyle: "short" });

export function classicDate(value: string | null): string {
  if (!value) return "";
  const at = new Date(value);
  if (Number.isNaN(at.getTime())) return "";
  return SHORT.format(at);
}
