import { useEffect, useRef } from "react";

/**
 * Calls `onKey` for one key pressed anywhere in the document, only while `active`. The callback
 * is read at press time, so a caller may pass a new function on every render.
 */
export function useDocumentKey(key: string, active: boolean, onKey: () => void): void {
  const latest = useRef(onKey);
  latest.current = onKey;
  useEffect(() => {
    if (!active) return undefined;
    const listener = (event: KeyboardEvent) => {
      if (event.key !== key || event.defaultPrevented) return;
      latest.current();
    };
    document.addEventListener("keydown", listener);
    return () => document.removeEventListener("keydown", listener);
  }, [key, active]);
}
