// The v3 page's rules over what it loaded: tab counts, appointments from the calendar, the order
// of a list, and how a deleted item is made again.
import { dayOf, isoDay, startOfDay } from "../common/dates";
import { byTime, type CalendarEvent } from "../calendar/events";
import type { ItemsApi } from "./itemsApi";
import { isDone, type UserItem } from "./items";

export interface V3Loaded {
  list: UserItem[];
  task: UserItem[];
  note: UserItem[];
  poem: UserItem[];
  link: UserItem[];
}

export const LOADED_KINDS = ["list", "task", "note", "poem", "link"] as const;

/** "Citas": once appointments from today on, enabled, without repeats, by date and time. */
export function comingAppointments(events: CalendarEvent[], now: Date): CalendarEvent[] {
  const today = isoDay(startOfDay(now));
  const seen = new Set<string>();
  return events
    .filter((e) => {
      const day = dayOf(e.date);
      return (
        e.type === "appointment" &&
        e.recurrence === "once" &&
        e.enabled !== false &&
        day !== null &&
        isoDay(day) >= today
      );
    })
    .filter((e) => {
      const key = `${e.title}\u0000${isoDay(dayOf(e.date) ?? now)}\u0000${e.time}`;
      if (seen.has(key)) return false;
      seen.add(key);
      return true;
    })
    .sort((a, b) => {
      const dayA = isoDay(dayOf(a.date) ?? now);
      const dayB = isoDay(dayOf(b.date) ?? now);
      return dayA === dayB ? byTime(a, b) : dayA < dayB ? -1 : 1;
    });
}

/** Today's appointments for "Citas de hoy". */
export const todaysAppointments = (events: CalendarEvent[], now: Date) =>
  comingAppointments(events, now).filter((e) => isoDay(dayOf(e.date) ?? now) === isoDay(now));

/** The fields that make a deleted item again: its kind, texts, tags, due time and known metadata. */
export function restoreFields(item: UserItem): Record<string, unknown> {
  const metadata: Record<string, unknown> = {};
  for (const key of ["priority", "author", "url"]) {
    if (item.metadata[key] !== undefined) metadata[key] = item.metadata[key];
  }
  const fields: Record<string, unknown> = {
    kind: item.kind,
    title: item.title,
    body: item.body,
    tags: item.tags,
    metadata,
  };
  if (item.kind === "task" || item.kind === "list") fields.due_at = item.due_at;
  return fields;
}

/**
 * Makes a deleted item again with new ids: the item, then each of its elements in order, then the
 * completes of those that were done. True when everything was made.
 */
export async function restoreItem(api: ItemsApi, item: UserItem): Promise<boolean> {
  const made = await api.create(restoreFields(item));
  if (!made.ok || !made.value.item) return false;
  const parent = made.value.item.id;
  const children = [...item.children].sort((a, b) => a.sort_index - b.sort_index);
  const toTick: string[] = [];
  let whole = true;
  for (const child of children) {
    const added = await api.addChild(parent, child.title);
    if (!added.ok || !added.value.item) {
      whole = false;
      continue;
    }
    if (isDone(child)) toTick.push(added.value.item.id);
  }
  for (const id of toTick) {
    const ticked = await api.complete(id);
    if (!ticked.ok) whole = false;
  }
  return whole;
}

/** How a toast names an item: «name», la lista «name», el enlace «name». */
export function quotedName(item: Pick<UserItem, "kind" | "title">): string {
  const name = `«${item.title.trim() || "(sin título)"}»`;
  if (item.kind === "list") return `la lista ${name}`;
  if (item.kind === "link") return `el enlace ${name}`;
  return name;
}
