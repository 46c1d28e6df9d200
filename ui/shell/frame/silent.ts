// The silent mode as the shells show it: the durations offered and the time left.
import type { SilenceDuration } from "../../voice";

export interface SilentModeDuration {
  id: SilenceDuration;
  label: string;
  hint: string;
}

export const silentModeDurations: readonly SilentModeDuration[] = [
  { id: "5min", label: "5 minutos", hint: "Una llamada corta" },
  { id: "30min", label: "30 minutos", hint: "Una reunión" },
  { id: "1h", label: "1 hora", hint: "Una junta larga" },
  { id: "until_off", label: "Indefinido", hint: "Hasta que lo apague yo" },
];

const MINUTE = 60;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

const wholeSeconds = (seconds: number) =>
  typeof seconds === "number" && Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;

/** The time left in its largest unit: "45s", "1m", "1h 1m", "1d"; nothing when none is left. */
export function formatSilentLeft(seconds: number): string {
  const left = wholeSeconds(seconds);
  if (left === 0) return "";
  if (left < MINUTE) return `${left}s`;
  if (left < HOUR) return `${Math.floor(left / MINUTE)}m`;
  if (left < DAY) {
    const hours = Math.floor(left / HOUR);
    const minutes = Math.floor((left % HOUR) / MINUTE);
    return minutes === 0 ? `${hours}h` : `${hours}h ${minutes}m`;
  }
  return `${Math.floor(left / DAY)}d`;
}

/** The v3 title bar's silent notice: minutes and seconds when it ends within a day. */
export function silentNoticeText(seconds: number): string {
  const left = wholeSeconds(seconds);
  if (left === 0 || left >= DAY) return "En silencio";
  const minutes = Math.floor(left / MINUTE);
  const rest = String(left % MINUTE).padStart(2, "0");
  return `En silencio · ${minutes}:${rest}`;
}
