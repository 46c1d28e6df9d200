import type { MouseEvent } from "react";

/**
 * A click handler that acts on a press's first click only. Where one click opens something (a
 * folder, an agent, a file), what opened is drawn under the pointer before the second click of a
 * double click lands, so that second click would open whatever took the first one's place. A
 * keyboard activation has no click count (`detail` is 0) and always acts.
 */
export function firstClickOnly<E extends Element>(act: (event: MouseEvent<E>) => void) {
  return (event: MouseEvent<E>) => {
    if (event.detail > 1) return;
    act(event);
  };
}
