// The classic chat's bar for an item the assistant noted: its words and the undo countdown. The
// countdown is a plain transition over `now`, so the timed rules are tested without a clock.

export const UNDO_WINDOW_MS = 10_000;
export const UNDONE_CLOSE_MS = 1_500;

const OP_LABELS: Record<string, string> = {
  item_created: "Creado",
  list_item_added: "Añadido",
  item_completed: "Hecho",
  item_reverted: "Restaurado",
};

const KIND_ICONS: Record<string, string> = {
  note: "📝",
  list: "📒",
  task: "✅",
  reminder: "⏰",
  quote: "“",
  poem: "📜",
  link: "🔗",
  list_item: "·",
};

export const opLabel = (op: string): string => OP_LABELS[op] ?? "Anotado";

export const kindIcon = (kind: unknown): string =>
  (typeof kind === "string" ? KIND_ICONS[kind] : undefined) ?? "📝";

const text = (value: unknown): string | null =>
  typeof value === "string" && value.trim() !== "" ? value : null;

/** What the bar names the item by. */
export const itemName = (item: Record<string, unknown>): string =>
  text(item.title) ?? text(item.text) ?? "(sin título)";

/** Only an item the box gave an id can be undone. */
export const canUndo = (item: Record<string, unknown>): boolean =>
  (typeof item.id === "number" && Number.isFinite(item.id)) ||
  (typeof item.id === "string" && item.id !== "");

export type UndoPhase = "offered" | "undoing" | "refused" | "undone" | "expired";

export interface ItemToastState {
  /** When the change arrived. */
  since: number;
  phase: UndoPhase;
  /** When "undone" was reached. */
  undoneAt: number | null;
}

export const newItemToast = (item: Record<string, unknown>, now: number): ItemToastState => ({
  since: now,
  phase: canUndo(item) ? "offered" : "expired",
  undoneAt: null,
});

/** Whole seconds left to undo, counted down from 10. */
export const secondsLeft = (state: ItemToastState, now: number): number =>
  Math.max(0, Math.ceil((state.since + UNDO_WINDOW_MS - now) / 1000));

/** The button stays until the window runs out; a refused undo keeps it and is never shown as done. */
export const undoOffered = (state: ItemToastState, now: number): boolean =>
  (state.phase === "offered" || state.phase === "refused" || state.phase === "undoing") &&
  now < state.since + UNDO_WINDOW_MS;

/** True once the bar should go: 1.5 s after a confirmed undo. */
export const toastDone = (state: ItemToastState, now: number): boolean =>
  state.phase === "undone" && state.undoneAt !== null && now >= state.undoneAt + UNDONE_CLOSE_MS;

export function undoAnswered(state: ItemToastState, ok: boolean, now: number): ItemToastState {
  return ok ? { ...state, phase: "undone", undoneAt: now } : { ...state, phase: "refused" };
}
