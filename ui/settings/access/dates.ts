// Dates in the classic panels: short day and time in Mexican Spanish, nothing for no date.
export function classicDate(value: string | null): string {
  if (!value) return "";
  const at = new Date(value);
  if (Number.isNaN(at.getTime())) return "";
  return at.toLocaleString("es-MX", { dateStyle: "short", timeStyle: "short" });
}
