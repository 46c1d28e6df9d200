// When the chat may hand the keyboard to its composer: never away from another field the user is
// typing in, nor out of an open dialog.
const FIELD_TYPES_THAT_TAKE_NO_TEXT = new Set([
  "button",
  "checkbox",
  "color",
  "file",
  "image",
  "radio",
  "range",
  "reset",
  "submit",
]);

function isField(element: Element): boolean {
  if (element instanceof HTMLTextAreaElement || element instanceof HTMLSelectElement) return true;
  if (element instanceof HTMLInputElement) return !FIELD_TYPES_THAT_TAKE_NO_TEXT.has(element.type);
  return element.closest('[contenteditable]:not([contenteditable="false"])') !== null;
}

/** Whether the focus may move from `active` to the composer. */
export function mayTakeFocus(active: Element | null, composer: Element | null): boolean {
  if (!composer || active === composer) return false;
  if (!active) return true;
  if (active.closest('[role="dialog"], [role="alertdialog"], dialog')) return false;
  return !isField(active);
}

/**
 * Whether nothing useful holds the keyboard: it is on the page itself (what held it went away), or
 * on a control that has just been disabled (the stop button, once the answer ended).
 */
export function keyboardLost(active: Element | null): boolean {
  return !active || active === active.ownerDocument.body || active.matches(":disabled");
}

/**
 * Puts the keyboard in the composer unless another field holds it; the page does not scroll, so
 * what a reader was looking at, and the heading above, stay where they were.
 */
export function focusComposer(composer: HTMLTextAreaElement | null): void {
  if (!composer || composer.disabled) return;
  if (!mayTakeFocus(composer.ownerDocument.activeElement, composer)) return;
  composer.focus({ preventScroll: true });
}
