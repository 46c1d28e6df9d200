// The desktop's page events the classic landing answers: a file handed over (an Explorer verb or a
// second start), a file dragged over the window, and the clipboard assistant's hotkey. The talk
// hotkey and read-aloud are the shell's, whatever tab is on show.
import { useEffect, useRef } from "react";
import { onFileIntent, PAGE_EVENTS, type FileIntent } from "../../desktop";

export interface HomeEventHandlers {
  onFile(intent: FileIntent): void;
  onDragOver(over: boolean): void;
  onClipboard(content: string): void;
}

const detailOf = (event: Event): Record<string, unknown> => {
  const detail = (event as CustomEvent<unknown>).detail;
  return detail && typeof detail === "object" ? (detail as Record<string, unknown>) : {};
};

export function useHomeEvents(handlers: HomeEventHandlers): void {
  const latest = useRef(handlers);
  latest.current = handlers;

  useEffect(() => {
    const onDrag = (event: Event) => latest.current.onDragOver(detailOf(event).over === true);
    const onClipboard = (event: Event) => {
      const { content } = detailOf(event);
      if (typeof content === "string" && content.trim()) latest.current.onClipboard(content);
    };
    window.addEventListener(PAGE_EVENTS.orbDragOver, onDrag);
    window.addEventListener(PAGE_EVENTS.clipboardAssist, onClipboard);
    // Through the bridge's consumer, so a file the program was started with reaches this page.
    const stopFiles = onFileIntent((intent) => latest.current.onFile(intent));
    return () => {
      window.removeEventListener(PAGE_EVENTS.orbDragOver, onDrag);
      window.removeEventListener(PAGE_EVENTS.clipboardAssist, onClipboard);
      stopFiles();
    };
  }, []);
}
