import { useEffect, useRef, type RefObject } from "react";

/** How long after taking the pending question the page reports it used. */
export const QUERY_USED_MS = 100;

/**
 * Puts a question handed to the chat tab into the input and focuses it; the page reports it used
 * a moment later, so the app can clear it.
 */
export function usePendingQuery(
  pendingQuery: string | null,
  onQueryUsed: () => void,
  setInput: (text: string) => void,
  inputRef: RefObject<HTMLTextAreaElement>,
): void {
  const latest = useRef({ onQueryUsed, setInput });
  latest.current = { onQueryUsed, setInput };
  useEffect(() => {
    if (pendingQuery === null) return;
    latest.current.setInput(pendingQuery);
    inputRef.current?.focus({ preventScroll: true });
    const timer = setTimeout(() => latest.current.onQueryUsed(), QUERY_USED_MS);
    return () => clearTimeout(timer);
  }, [pendingQuery, inputRef]);
}
