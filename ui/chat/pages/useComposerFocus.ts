import { useCallback, useEffect, type RefObject } from "react";
import { focusComposer } from "./composerFocus";

/**
 * The composer takes the keyboard when the chat opens, when another conversation (or a new one)
 * comes on screen, and when the program's window comes back on the chat. The returned function
 * does the same after the page has sent a message.
 */
export function useComposerFocus(
  inputRef: RefObject<HTMLTextAreaElement>,
  viewKey: number,
): () => void {
  const focus = useCallback(() => focusComposer(inputRef.current), [inputRef]);

  useEffect(focus, [focus, viewKey]);

  useEffect(() => {
    const shown = () => {
      if (document.visibilityState === "visible") focus();
    };
    window.addEventListener("focus", shown);
    document.addEventListener("visibilitychange", shown);
    return () => {
      window.removeEventListener("focus", shown);
      document.removeEventListener("visibilitychange", shown);
    };
  }, [focus]);

  return focus;
}
