// Where the keyboard focus may go, read off the page as it is now. A place is a point between two
// nodes of one parent; the control nearest to it is the first one after it in that parent, else
// the last one before it, else the same question asked one level up.

/** What the Tab key reaches. */
export const FOCUSABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  '[tabindex]:not([tabindex="-1"])',
].join(",");

/** An element a screen marks as where the focus lands after its content changes (a heading). */
export const LANDING = "[data-focus-landing]";

const HIDING = '[hidden],[inert],[aria-hidden="true"]';

/** A point inside `parent`, just after `after` (or at its start when `after` is null). */
export interface FocusPlace {
  parent: Node;
  after: Node | null;
}

/** True when `el` is on the page, enabled, shown and outside any part hidden from everyone. */
export function canTakeFocus(el: Element): el is HTMLElement {
  if (!(el instanceof HTMLElement) || !el.isConnected) return false;
  if ((el as HTMLButtonElement).disabled) return false;
  if (el.closest(HIDING)) return false;
  // Older engines lack the check; there the page's own hiding attributes above have to do.
  return typeof el.checkVisibility === "function"
    ? el.checkVisibility({ visibilityProperty: true })
    : true;
}

/** The controls inside `root` that can take the focus now, landing marks included, in order. */
export function focusTargets(root: ParentNode): HTMLElement[] {
  return [...root.querySelectorAll(`${FOCUSABLE},${LANDING}`)].filter(canTakeFocus);
}

/** The first control of `root` the focus would go to on arrival, or null. */
export function firstTarget(root: ParentNode): HTMLElement | null {
  return focusTargets(root)[0] ?? null;
}

const isAfter = (point: Node, el: Node) =>
  !point.contains(el) &&
  (point.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;

/**
 * The control nearest to `place`, looked for no further out than `root`: first after the place in
 * its parent, else the last before it, else around the parent itself, and so on outwards.
 */
export function nearestTarget(place: FocusPlace, root: Node): HTMLElement | null {
  let parent: Node | null = place.parent;
  let after = place.after && place.after.parentNode === place.parent ? place.after : null;
  // Climbing out, the part just left was already searched and held nothing.
  let searched: Node | null = null;
  while (parent && (parent === root || root.contains(parent))) {
    if (parent instanceof Element || parent instanceof Document) {
      const left = searched;
      const targets = focusTargets(parent).filter((el) => !left || !left.contains(el));
      const point = after;
      const next = point ? targets.find((el) => isAfter(point, el)) : targets[0];
      // Once the place's own part is empty, the heading above it says where the user is.
      const heading = left
        ? targets.filter((el) => el.matches(LANDING) && isAfter(el, left)).pop()
        : undefined;
      const found = heading ?? next ?? targets[targets.length - 1];
      if (found) return found;
    }
    if (parent === root) return null;
    after = parent;
    searched = parent;
    parent = parent.parentNode;
  }
  return null;
}
