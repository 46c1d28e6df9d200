import { useCallback, useEffect, useRef, type RefObject } from "react";
import { focusComposer, keyboardLost } from "./composerFocus";

/**
 * The composer takes the keyboard when the chat opens, when another conversation (or a new one)
 * comes on screen, when the program's window comes back on the chat, and when an answer ends
 * with the keyboard nowhere (the stop button it was on went away). The returned function does the
 * same after the page has sent a message.
 */
export function useComposerFocus(
  inputRef: RefObject<HTMLTextAreaElement>,
  viewKey: number,
  answering = false,
): () => void {
  const focus = useCallback(() => focusComposer(inputRef.current), [inputRef]);

  useEffect(focus, [focus, viewKey]);

  const wasAnswering = useRef(answering);
  useEffect(() => {
    const ended = wasAnswering.current && !answering;
    wasAnswering.current = answering;
    if (ended && keyboardLost(document.activeElement)) focus();
  }, [answering, focus]);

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
