import { useEffect, useState } from "react";
import type { ItemChange } from "../useChat";
import {
  itemName,
  kindIcon,
  newItemToast,
  opLabel,
  secondsLeft,
  toastDone,
  undoAnswered,
  undoOffered,
  UNDO_WINDOW_MS,
  UNDONE_CLOSE_MS,
  type ItemToastState,
} from "./itemToast";

export interface ItemToastBarProps {
  change: ItemChange;
  /** Asks the box to undo the session's last change; true when it did. */
  undo(): Promise<boolean>;
  onClose(): void;
}

const TICK_MS = 250;

/** The bar above the input for an item the assistant noted, with its undo countdown. */
export function ItemToastBar({ change, undo, onClose }: ItemToastBarProps) {
  const [state, setState] = useState<ItemToastState>(() => newItemToast(change.item, Date.now()));
  const [now, setNow] = useState(() => Date.now());

  // Ticks only while something on the bar can still change by itself.
  const ticking =
    (state.phase !== "expired" && now < state.since + UNDO_WINDOW_MS) || state.phase === "undone";
  useEffect(() => {
    if (!ticking) return;
    const timer = setInterval(() => setNow(Date.now()), TICK_MS);
    return () => clearInterval(timer);
  }, [ticking]);

  useEffect(() => {
    if (state.phase !== "undone") return;
    const timer = setTimeout(onClose, UNDONE_CLOSE_MS);
    return () => clearTimeout(timer);
  }, [state.phase, onClose]);

  const run = async () => {
    setState((s) => ({ ...s, phase: "undoing" }));
    const ok = await undo();
    setState((s) => undoAnswered(s, ok, Date.now()));
  };

  if (toastDone(state, now)) return null;
  const offered = undoOffered(state, now);
  return (
    <div
      role="status"
      data-testid="item-toast"
      className="mb-2 flex items-center gap-2 rounded-vel-md border border-vel-border bg-vel-surface-2 px-3 py-2 text-sm"
    >
      <span aria-hidden>{kindIcon(change.item.kind)}</span>
      <span className="min-w-0 flex-1 truncate">
        <span className="font-medium">{opLabel(change.op)}:</span> {itemName(change.item)}
      </span>
      {state.phase === "undone" ? (
        <span className="text-xs font-medium text-vel-success">Deshecho</span>
      ) : (
        <>
          {state.phase === "refused" && (
            <span className="text-xs text-rose-600">No se pudo deshacer</span>
          )}
          {offered && (
            <button
              type="button"
              disabled={state.phase === "undoing"}
              onClick={() => void run()}
              className="rounded px-2 py-0.5 text-xs font-medium text-accent hover:bg-accent-light disabled:opacity-50"
            >
              Deshacer · {secondsLeft(state, now)}s
            </button>
          )}
        </>
      )}
      <button
        type="button"
        aria-label="Cerrar"
        onClick={onClose}
        className="rounded p-0.5 hover:bg-black/5"
      >
        ×
      </button>
    </div>
  );
}
