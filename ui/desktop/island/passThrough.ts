// The island window lets every click through to the desktop below unless its page takes input.
import { useEffect, useRef } from "react";
import { currentWindow } from "../../platform";

/**
 * Lets mouse input through the window exactly while the page does not take it. The page's entry made
 * the window click-through before this code loaded, so the first change is to take input. A change
 * the host refuses leaves the window as it was, and the next change is asked from that setting.
 */
export function usePassThrough(takesInput: boolean): void {
  const applied = useRef(true);
  const asked = useRef(true);
  useEffect(() => {
    const ignore = !takesInput;
    if (asked.current === ignore) return;
    const own = currentWindow();
    if (!own) return;
    asked.current = ignore;
    own.setIgnoreCursorEvents(ignore).then(
      () => {
        applied.current = ignore;
      },
      () => {
        if (asked.current === ignore) asked.current = applied.current;
      },
    );
  }, [takesInput]);
}
