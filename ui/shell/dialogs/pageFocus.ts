// Where the keyboard focus goes when a page arrives. A page that replaces another (the login page
// after the kiosk, the shell after a sign-in) would leave the focus on the document's body, so the
// next Tab starts from the top; the page instead places it on its first control, unless something
// (a dialog, a field the page focused itself) already holds it.
import { useEffect, useRef, type RefObject } from "react";
import { FOCUSABLE, focusIsFree } from "../focus";

export { FOCUSABLE, focusIsFree };

/** The first element inside `root` that the Tab key reaches, or null. */
export function firstFocusable(root: ParentNode): HTMLElement | null {
  return root.querySelector<HTMLElement>(FOCUSABLE);
}

/**
 * A ref for the page's first control: focused when `ready` turns true while the focus is free.
 * `ready` says the control is there (the profiles have arrived, the step shows them).
 */
export function useArrivalFocus<T extends HTMLElement>(ready = true): RefObject<T> {
  const ref = useRef<T>(null);
  useEffect(() => {
    if (ready && focusIsFree()) ref.current?.focus();
  }, [ready]);
  return ref;
}
