// The box's items and the rules the two "Mis cosas" pages read them by: what is due today, due
// chips and ages, the order of tasks and of a list's elements.
import { addDays, isoDay, momentOf, MONTHS, sameDay, startOfDay, WEEKDAYS } from "../common/dates";

export type ItemKind =
  "note" | "list" | "list_item" | "task" | "reminder" | "quote" | "poem" | "link";

export interface UserItem {
  id: string;
  kind: string;
  title: string;
  body: string;
  due_at: string | null;
  completed_at: string | null;
  tags: string[];
  children: UserItem[];
  children_count: number;
  sort_index: number;
  metadata: Record<string, unknown>;
  created_at: string | null;
  updated_at: string | null;
  parent_id?: string | null;
}

export const KIND_LABELS: Record<ItemKind, string> = {
  note: "Nota",
  list: "Lista",
  list_item: "Elemento",
  task: "Tarea",
  reminder: "Recordatorio",
  quote: "Cita",
  poem: "Poema",
  link: "Enlace",
};

const text = (value: unknown) => (typeof value === "string" ? value : "");
const maybeText = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);

/** One item of the box, or null without an id; an item without a title keeps an empty one. */
export function readItem(raw: unknown): UserItem | null {
  if (!raw || typeof raw !== "object") return null;
  const source = raw as Record<string, unknown>;
  if (typeof source.id !== "string" && typeof source.id !== "number") return null;
  const children = Array.isArray(source.children)
    ? source.children.map(readItem).filter((c): c is UserItem => c !== null)
    : [];
  const metadata =
    source.metadata && typeof source.metadata === "object" && !Array.isArray(source.metadata)
      ? (source.metadata as Record<string, unknown>)
      : {};
  return {
    id: String(source.id),
    kind: text(source.kind),
    title: text(source.title),
    body: text(source.body),
    due_at: maybeText(source.due_at),
    completed_at: maybeText(source.completed_at),
    tags: Array.isArray(source.tags)
      ? source.tags.filter((t): t is string => typeof t === "string")
      : [],
    children,
    children_count:
      typeof source.children_count === "number" ? source.children_count : children.length,
    sort_index: typeof source.sort_index === "number" ? source.sort_index : 0,
    metadata,
    created_at: maybeText(source.created_at),
    updated_at: maybeText(source.updated_at),
    parent_id:
      source.parent_id === null || source.parent_id === undefined ? null : String(source.parent_id),
  };
}

/** The `items` of a list answer; null when the answer has none. */
export function readItemList(raw: unknown): UserItem[] | null {
  const list =
    raw && typeof raw === "object" ? (raw as { items?: unknown }).items : (undefined as unknown);
  if (!Array.isArray(list)) return null;
  return list.map(readItem).filter((i): i is UserItem => i !== null);
}

export const isDone = (item: UserItem) => item.completed_at !== null;
export const shownTitle = (item: Pick<UserItem, "title">) => item.title.trim() || "(sin título)";

/** Classic "Hoy": not done, not a list's element, due before tomorrow's midnight (overdue too). */
export function dueBeforeTomorrow(item: UserItem, now: Date): boolean {
  if (isDone(item) || item.kind === "list_item") return false;
  const due = momentOf(item.due_at);
  return due !== null && due < addDays(startOfDay(now), 1);
}

export function isOverdue(item: UserItem, now: Date): boolean {
  const due = momentOf(item.due_at);
  return due !== null && !isDone(item) && due < now;
}

const clock = (date: Date) =>
  `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;

/** The classic row's due text: "Hoy 14:30", else "lun 03 mar". */
export function classicDueText(due: Date, now: Date): string {
  if (sameDay(due, now)) return `Hoy ${clock(due)}`;
  return `${WEEKDAYS[due.getDay()].slice(0, 3)} ${String(due.getDate()).padStart(2, "0")} ${MONTHS[due.getMonth()].slice(0, 3)}`;
}

export type DueChip = "Atrasada" | "Hoy" | "Mañana" | string;

/** The v3 due chip: by the local day the task is due on. */
export function dueChip(due: Date, now: Date): DueChip {
  const today = startOfDay(now);
  const day = startOfDay(due);
  if (due < now) return "Atrasada";
  if (sameDay(day, today)) return "Hoy";
  if (sameDay(day, addDays(today, 1))) return "Mañana";
  if (day < addDays(today, 7)) return WEEKDAYS[day.getDay()];
  return `${day.getDate()} ${MONTHS[day.getMonth()].slice(0, 3)}`;
}

/** How old a note or link is: "ahora", "hace 5 min", "hace 3 h", "ayer", "hace 4 días", "4 mar". */
export function ageText(at: Date, now: Date): string {
  const minutes = Math.floor((now.getTime() - at.getTime()) / 60_000);
  if (minutes < 1) return "ahora";
  if (minutes < 60) return `hace ${minutes} min`;
  if (sameDay(at, now)) return `hace ${Math.floor(minutes / 60)} h`;
  const days = Math.round(
    (startOfDay(now).getTime() - startOfDay(at).getTime()) / (24 * 60 * 60_000),
  );
  if (days === 1) return "ayer";
  if (days < 7) return `hace ${days} días`;
  return `${at.getDate()} ${MONTHS[at.getMonth()].slice(0, 3)}`;
}

/** v3 task order: with a due time first, by it; then by `sort_index`; then newest first. */
export function taskOrder(a: UserItem, b: UserItem): number {
  const dueA = momentOf(a.due_at)?.getTime();
  const dueB = momentOf(b.due_at)?.getTime();
  if (dueA !== undefined && dueB !== undefined && dueA !== dueB) return dueA - dueB;
  if ((dueA === undefined) !== (dueB === undefined)) return dueA === undefined ? 1 : -1;
  if (a.sort_index !== b.sort_index) return a.sort_index - b.sort_index;
  return (momentOf(b.created_at)?.getTime() ?? 0) - (momentOf(a.created_at)?.getTime() ?? 0);
}

/** v3 "Para hoy": due tomorrow or earlier and not done, or done today having been due today. */
export function forToday(item: UserItem, now: Date): boolean {
  const due = momentOf(item.due_at);
  if (!due) return false;
  const done = momentOf(item.completed_at);
  if (!done) return due < addDays(startOfDay(now), 2);
  return sameDay(done, now) && sameDay(due, now);
}

/** Today's 23:59, local, as the ISO time the box keeps. */
export const endOfToday = (now: Date) =>
  new Date(now.getFullYear(), now.getMonth(), now.getDate(), 23, 59).toISOString();

export { isoDay };

// ---- a list's order ----------------------------------------------------------------------------

export interface SortPatch {
  id: string;
  sort_index: number;
}

const round2 = (n: number) => Math.round(n * 100) / 100;
const bySortIndex = (a: UserItem, b: UserItem) => a.sort_index - b.sort_index;

/**
 * The classic drop of element A on element B: A takes B's place (before B when it comes from
 * below, after B when it comes from above) at the index halfway between B and its neighbour, A
 * itself left out. When that index ties with a neighbour the pending elements are numbered again
 * from 0, so repeated drops never run out of room.
 */
export function classicDrop(pending: UserItem[], aId: string, bId: string): SortPatch[] {
  const sorted = [...pending].sort(bySortIndex);
  const from = sorted.findIndex((e) => e.id === aId);
  const to = sorted.findIndex((e) => e.id === bId);
  if (from < 0 || to < 0 || from === to) return [];
  const others = sorted.filter((e) => e.id !== aId);
  const at = others.findIndex((e) => e.id === bId);
  const target = others[at];
  const downward = from < to;
  const neighbour = downward ? others[at + 1] : others[at - 1];
  const index = neighbour
    ? round2((target.sort_index + neighbour.sort_index) / 2)
    : target.sort_index + (downward ? 1 : -1);
  const ties = index === target.sort_index || (neighbour && index === neighbour.sort_index);
  if (!ties) return [{ id: aId, sort_index: index }];
  const order = [...others];
  order.splice(downward ? at + 1 : at, 0, sorted[from]);
  return order.map((e, i) => ({ id: e.id, sort_index: i }));
}

/** Moves one element of a shown order; the result is the new order. */
export function moved<T>(order: T[], from: number, to: number): T[] {
  if (from === to || from < 0 || to < 0 || from >= order.length || to >= order.length) return order;
  const next = [...order];
  const [item] = next.splice(from, 1);
  next.splice(to, 0, item);
  return next;
}

/** The v3 reorder: each element whose `sort_index` is not its new position 0, 1, 2, … */
export function renumbered(order: UserItem[]): SortPatch[] {
  return order
    .map((e, i) => ({ id: e.id, sort_index: i, before: e.sort_index }))
    .filter((p) => p.before !== p.sort_index)
    .map(({ id, sort_index }) => ({ id, sort_index }));
}

export const pendingElements = (list: UserItem) =>
  list.children.filter((c) => !isDone(c)).sort(bySortIndex);
export const doneElements = (list: UserItem) => list.children.filter(isDone);

/** "1 item", "3 items"; and the Spanish plurals of the list dialog. */
export const counted = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;
