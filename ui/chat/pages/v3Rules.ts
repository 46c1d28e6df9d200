// Decisions of the v3 chat page that need no rendering: the list's day groups and relative times,
// the texts of a file row, the recording's upload name, and the page's stored switches.
import { readStorage } from "../../platform";
import type { ChatFileRef, ConversationSummary } from "../types";

/** Local storage: "0" turns "A fondo" (deep thinking) off; anything else leaves it on. */
export const DEEP_KEY = "v3_a_fondo";
/** Local storage: "1" reads each finished answer aloud. */
export const READ_ALOUD_KEY = "v3_voz_auto";

export const deepThinkingOn = (): boolean => readStorage(DEEP_KEY) !== "0";
export const readAloudOn = (): boolean => readStorage(READ_ALOUD_KEY) === "1";

export type V3Group = "Hoy" | "Ayer" | "Esta semana" | "Antes";
const GROUPS: readonly V3Group[] = ["Hoy", "Ayer", "Esta semana", "Antes"];

const DAY_MS = 86_400_000;

/** Whole calendar days from `then` to `now` in local time, so a daylight-saving day counts as one. */
export function calendarDays(then: number, now: number): number {
  const a = new Date(then);
  const b = new Date(now);
  const dayA = Date.UTC(a.getFullYear(), a.getMonth(), a.getDate());
  const dayB = Date.UTC(b.getFullYear(), b.getMonth(), b.getDate());
  return Math.round((dayB - dayA) / DAY_MS);
}

export function groupOf(savedAt: number, now: number): V3Group {
  const days = calendarDays(savedAt, now);
  if (days <= 0) return "Hoy";
  if (days === 1) return "Ayer";
  if (days < 7) return "Esta semana";
  return "Antes";
}

/** The list as it shows: the briefing apart, then the non-empty groups in their order. */
export function groupConversations(
  list: readonly ConversationSummary[],
  now: number,
): {
  briefing: ConversationSummary | null;
  groups: { label: V3Group; items: ConversationSummary[] }[];
} {
  const briefing = list.find((c) => c.kind === "briefing") ?? null;
  const groups = GROUPS.map((label) => ({ label, items: [] as ConversationSummary[] }));
  for (const c of list) {
    if (c.kind === "briefing") continue;
    groups[GROUPS.indexOf(groupOf(c.savedAt, now))].items.push(c);
  }
  return { briefing, groups: groups.filter((g) => g.items.length > 0) };
}

/** "ahora", "hace {n} min", "hace {h} h", "ayer", "hace {d} días"; a time ahead reads "ahora". */
export function v3RelativeTime(then: number, now: number): string {
  const ms = Math.max(0, now - then);
  const minutes = Math.round(ms / 60_000);
  if (minutes < 1) return "ahora";
  if (minutes < 60) return `hace ${minutes} min`;
  const hours = Math.round(ms / 3_600_000);
  if (hours < 24) return `hace ${hours} h`;
  if (hours < 48) return "ayer";
  return `hace ${Math.round(hours / 24)} días`;
}

/** "{n} B" under 1024, "{n} KB" rounded under 1 MiB, else "{x.x} MB"; nothing for a non-number. */
export function v3FileSize(size: unknown): string {
  if (typeof size !== "number" || !Number.isFinite(size) || size < 0) return "";
  if (size < 1024) return `${size} B`;
  if (size < 1024 * 1024) return `${Math.round(size / 1024)} KB`;
  return `${(size / (1024 * 1024)).toFixed(1)} MB`;
}

/** The extension in capitals without its dot, or "Archivo". */
export function v3FileKind(file: Pick<ChatFileRef, "ext" | "name">): string {
  const ext = typeof file.ext === "string" ? file.ext.replace(/^\./, "").trim() : "";
  return ext ? ext.toUpperCase() : "Archivo";
}

/** The last folder of `subfolder`, or nothing. */
export function lastFolder(subfolder: unknown): string {
  if (typeof subfolder !== "string") return "";
  const parts = subfolder.split(/[\\/]+/).filter(Boolean);
  return parts[parts.length - 1] ?? "";
}
