// Arrow keys inside a tab list or a radio group: the group is one Tab stop, and the arrows move
// the focus and the choice along it, wrapping at either end.
import type { KeyboardEvent } from "react";

/** Where a key moves from `index` in a row of `count` items; null for a key that does not move. */
export function rovingIndex(key: string, index: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case "ArrowRight":
    case "ArrowDown":
      return (index + 1) % count;
    case "ArrowLeft":
    case "ArrowUp":
      return (index - 1 + count) % count;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}

/** The Tab stop of a group's item: only the chosen one, or the first while none is chosen. */
export const rovingTabIndex = (chosen: boolean, first = false, noneChosen = false): 0 | -1 =>
  chosen || (first && noneChosen) ? 0 : -1;

/**
 * The keydown handler of a `tablist` or `radiogroup`: the next enabled tab or radio of this very
 * group takes the focus and is pressed, so choosing follows the focus as with native radios.
 */
export function onRovingKeyDown(event: KeyboardEvent<HTMLElement>): void {
  const group = event.currentTarget;
  const role = group.getAttribute("role") === "radiogroup" ? "radio" : "tab";
  const items = [...group.querySelectorAll<HTMLElement>(`[role="${role}"]`)].filter(
    (item) =>
      item.closest('[role="tablist"], [role="radiogroup"]') === group &&
      !item.hasAttribute("disabled") &&
      item.getAttribute("aria-disabled") !== "true",
  );
  const index = items.indexOf(event.target as HTMLElement);
  if (index < 0) return;
  const next = items[rovingIndex(event.key, index, items.length) ?? -1];
  if (!next || next === items[index]) return;
  event.preventDefault();
  next.focus();
  next.click();
}
