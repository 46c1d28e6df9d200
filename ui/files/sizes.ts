// The two designs write sizes differently, and other screens have their own rules: each page keeps
// its named formatter.

const CLASSIC_UNITS = ["B", "KB", "MB", "GB", "TB"];

/** The classic page's size: powers of 1024, one decimal below 10, whole numbers above, "0 B". */
export function classicSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return "0 B";
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < CLASSIC_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const shown = value < 10 && unit > 0 ? value.toFixed(1) : String(Math.round(value));
  return `${shown} ${CLASSIC_UNITS[unit]}`;
}

/**
 * The v3 page's size: powers of 1000; bytes below 1000, whole kilobytes, then MB, GB and TB with
 * one decimal below 100 and whole numbers from 100.
 */
export function v3Size(bytes: number): string {
  const value = Number.isFinite(bytes) && bytes > 0 ? bytes : 0;
  if (value < 1000) return `${Math.round(value)} B`;
  if (value < 1e6) return `${Math.round(value / 1000)} KB`;
  const units: [number, string][] = [
    [1e12, "TB"],
    [1e9, "GB"],
    [1e6, "MB"],
  ];
  const [scale, name] = units.find(([s]) => value >= s) ?? [1e6, "MB"];
  const scaled = value / scale;
  return `${scaled < 100 ? scaled.toFixed(1) : Math.round(scaled)} ${name}`;
}
