// The v3 chat's toast for each item the assistant noted, with "Deshacer" while the item can be
// undone; the answer of the undo is its own toast, so a refusal is never shown as done.
import { useEffect, useRef } from "react";
import type { V3Toasts } from "../../shell/v3kit";
import { undoItemChange } from "../chatApi";
import type { ItemChange } from "../useChat";
import { canUndo } from "./itemToast";

export const UNDONE_TEXT = "Lo quité de Mis cosas";
export const UNDO_FAILED_TEXT = "No pude deshacerlo; bórralo desde Mis cosas";

export function itemToastText(change: ItemChange): string {
  const { title, text } = change.item;
  const name = [title, text].find((v): v is string => typeof v === "string" && v.trim() !== "");
  return name ? `Anoté «${name.trim()}» en Mis cosas` : "Lo anoté en Mis cosas";
}

export function useV3ItemToasts(
  change: ItemChange | null,
  avisa: V3Toasts["avisa"],
  undo: () => Promise<boolean> = undoItemChange,
): void {
  const undoRef = useRef(undo);
  undoRef.current = undo;
  useEffect(() => {
    if (!change) return;
    const deshacer = canUndo(change.item)
      ? async () => {
          const ok = await undoRef.current();
          avisa(ok ? UNDONE_TEXT : UNDO_FAILED_TEXT, { cls: ok ? "ok" : "mal" });
        }
      : undefined;
    avisa(itemToastText(change), deshacer ? { deshacer } : {});
  }, [change, avisa]);
}
