// The focus handling every dialog and panel shares: it takes the focus when it opens, keeps Tab
// inside while it is modal, closes on Escape, and gives the focus back to what opened it (or to
// the control nearest to where that was, when the opener went away meanwhile).
import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { focusIsFree, focusKeeper } from "./focusKeeper";
import { firstTarget } from "./focusPlaces";

export interface ModalFocusOptions {
  /** Whether the dialog is shown; a dialog mounted only while open leaves it true. */
  open?: boolean;
  /** Called on Escape while this is the top dialog; without it Escape is left to the page. */
  onClose?: () => void;
  /**
   * Where the focus starts: an element, or "field" for the first form field (falling back to the
   * dialog itself), or "first" for its first control. A field marked `data-autofocus` wins.
   */
  initial?: RefObject<HTMLElement> | "field" | "first" | "dialog";
}

const FIELD = [
  "input:not([disabled]):not([type=hidden])",
  "textarea:not([disabled])",
  "select:not([disabled])",
].join(",");

function startOf(dialog: HTMLElement, initial: ModalFocusOptions["initial"]): HTMLElement | null {
  const marked = dialog.querySelector<HTMLElement>("[data-autofocus]");
  if (marked) return marked;
  if (initial && typeof initial === "object") return initial.current;
  if (initial === "first") return firstTarget(dialog) ?? dialog;
  if (initial === "field") return dialog.querySelector<HTMLElement>(FIELD) ?? dialog;
  return dialog;
}

/**
 * Binds the modal focus rules to the dialog behind `ref`. The dialog element needs `tabIndex={-1}`
 * when it may be focused itself.
 */
export function useModalFocus(
  ref: RefObject<HTMLElement>,
  { open = true, onClose, initial = "dialog" }: ModalFocusOptions = {},
): void {
  const close = useRef(onClose);
  close.current = onClose;
  const start = useRef(initial);
  start.current = initial;

  // Layout time: the opener is still the active element and nothing has been painted yet.
  useLayoutEffect(() => {
    const dialog = ref.current;
    if (!open || !dialog) return undefined;
    const keeper = focusKeeper();
    // Opened from a menu item that closed with the menu: the focus comes back near where it was.
    const active = focusIsFree() ? keeper.lastFocused() : document.activeElement;
    const opener = active instanceof HTMLElement && !dialog.contains(active) ? active : null;
    const leave = keeper.enterScope({
      element: dialog,
      opener,
      onEscape: () => {
        if (!close.current) return false;
        close.current();
        return true;
      },
    });
    if (!dialog.contains(document.activeElement)) startOf(dialog, start.current)?.focus();
    return () => {
      leave();
      // Closed but still drawn (fading out): at the end of this commit React puts the focus back on
      // the control inside that had it, so it is handed over once more when the commit is done.
      const back = document.activeElement;
      if (!(back instanceof HTMLElement) || dialog.contains(back)) return;
      queueMicrotask(() => {
        const now = document.activeElement;
        if (dialog.isConnected && now && dialog.contains(now) && back.isConnected) back.focus();
      });
    };
  }, [ref, open]);
}

/**
 * Starts the keeper that moves a focus lost with its element to the nearest control; mounted
 * once by the window's app.
 */
export function useFocusKeeper(): void {
  useEffect(() => {
    focusKeeper();
  }, []);
}
