import { SHORT_MONTHS } from "../kit";
// Texts of the notification and nightly-processing views that depend on time or length.

/** "ahora", "5 min", "3 h", "2 d", else the day and the short Spanish month ("4 mar"). */
export function relativeTime(date: string | number | Date, now = Date.now()): string {
  const at = new Date(date);
  const ms = at.getTime();
  if (!Number.isFinite(ms)) return "";
  const seconds = Math.max(0, Math.floor((now - ms) / 1000));
  if (seconds < 60) return "ahora";
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes} min`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} h`;
  const days = Math.floor(hours / 24);
  if (days < 7) return `${days} d`;
  return `${at.getDate()} ${SHORT_MONTHS[at.getMonth()]}`;
}

/** The text when it has at most `max` characters, else its first `max - 3` and "...". */
export function truncate(text: string, max: number): string {
  const chars = [...text];
  return chars.length > max ? `${chars.slice(0, max - 3).join("")}...` : text;
}

/** Whole seconds as minutes, a colon and two-digit seconds; `pad` also pads the minutes. */
export function clock(totalSeconds: number, pad = false): string {
  const s = Math.max(0, Math.floor(totalSeconds));
  const minutes = String(Math.floor(s / 60));
  return `${pad ? minutes.padStart(2, "0") : minutes}:${String(s % 60).padStart(2, "0")}`;
}

/**
 * Seconds since a start given as epoch seconds, epoch milliseconds or a date text; 0 when unknown.
 * The box's event stamps are numbers whose unit it does not state, so small ones count as seconds.
 */
export function elapsedSeconds(startedAt: number | string | null, now = Date.now()): number {
  const ms = stampMs(startedAt);
  return ms === null ? 0 : Math.max(0, Math.floor((now - ms) / 1000));
}

/** A box stamp (epoch seconds, epoch milliseconds or a date text) in epoch ms; null when unknown. */
export function stampMs(stamp: unknown): number | null {
  let ms: number;
  if (typeof stamp === "number") ms = stamp < 1e12 ? stamp * 1000 : stamp;
  else if (typeof stamp === "string" && stamp !== "") ms = Date.parse(stamp);
  else return null;
  return Number.isFinite(ms) ? ms : null;
}

/** Reads `metadata_json` (a JSON text or an object) for the expanded row. */
export function notificationDetails(value: unknown): { path?: string; taskId?: string } {
  let data: unknown = value;
  if (typeof value === "string") {
    try {
      data = JSON.parse(value);
    } catch {
      return {};
    }
  }
  if (!data || typeof data !== "object") return {};
  const { path, task_id: taskId } = data as { path?: unknown; task_id?: unknown };
  return {
    path: typeof path === "string" ? path : undefined,
    taskId: typeof taskId === "string" || typeof taskId === "number" ? String(taskId) : undefined,
  };
}
