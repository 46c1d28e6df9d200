// The desktop's page events as the kiosk pages answer them: the talk hotkey, read-aloud, files
// handed over and a file dragged over the window; the classic page also opens the clipboard
// assistant, and the v3 page alone answers the conversation hotkey. An event a page gives no
// handler for is left alone.
import { useEffect, useRef } from "react";
import { onFileIntent, PAGE_EVENTS, type FileIntent, type PageEventDetails } from "../../desktop";
import type { VoiceEngineOperations, VoiceState } from "../../voice";

export interface KioskEventHandlers {
  state: VoiceState;
  engine: Pick<VoiceEngineOperations, "startListening" | "stopRecordingAndProcess" | "readAloud">;
  onClipboard?: (content: string) => void;
  onConversationHotkey?: () => void;
  onFile(intent: FileIntent): void;
  onDragOver(over: boolean): void;
}

function detailOf<K extends keyof PageEventDetails>(event: Event): Partial<PageEventDetails[K]> {
  const detail = (event as CustomEvent<unknown>).detail;
  return detail && typeof detail === "object" ? (detail as Partial<PageEventDetails[K]>) : {};
}

export function useKioskEvents(handlers: KioskEventHandlers): void {
  const latest = useRef(handlers);
  latest.current = handlers;

  useEffect(() => {
    const listeners: [string, (event: Event) => void][] = [
      [
        PAGE_EVENTS.hotkeyMic,
        () => {
          const { state, engine } = latest.current;
          if (state === "idle") void engine.startListening({ chime: true });
          else if (state === "listening") engine.stopRecordingAndProcess();
        },
      ],
      [
        PAGE_EVENTS.readAloud,
        (event) => {
          const { text } = detailOf<"read-aloud">(event);
          if (typeof text === "string" && text.trim()) void latest.current.engine.readAloud(text);
        },
      ],
      [
        PAGE_EVENTS.clipboardAssist,
        (event) => {
          const { content } = detailOf<"clipboard-assist">(event);
          if (typeof content === "string" && content.trim()) latest.current.onClipboard?.(content);
        },
      ],
      [PAGE_EVENTS.hotkeyConversation, () => latest.current.onConversationHotkey?.()],
      [
        PAGE_EVENTS.orbDragOver,
        (event) => latest.current.onDragOver(detailOf<"orb-drag-over">(event).over === true),
      ],
    ];
    for (const [name, listener] of listeners) window.addEventListener(name, listener);
    // Through the bridge's consumer, so a file the program was started with reaches this page.
    const stopFiles = onFileIntent((intent) => latest.current.onFile(intent));
    return () => {
      for (const [name, listener] of listeners) window.removeEventListener(name, listener);
      stopFiles();
    };
  }, []);
}
