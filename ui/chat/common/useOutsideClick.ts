import { useEffect, type RefObject } from "react";

/**
 * Calls `onOutside` for a click outside the element while `active`. The click, not the press:
 * what closes may move what sits below it, and the press's own click must land where it was aimed.
 */
export function useOutsideClick(
  element: RefObject<HTMLElement | null>,
  active: boolean,
  onOutside: () => void,
): void {
  useEffect(() => {
    if (!active) return;
    const outside = (event: MouseEvent) => {
      if (element.current && !element.current.contains(event.target as Node)) onOutside();
    };
    document.addEventListener("click", outside);
    return () => document.removeEventListener("click", outside);
  }, [element, active, onOutside]);
}
