// The classic chat's scrolling: another conversation opens at its end; new content follows only a
// reader who is already at the end; an older page put above keeps what the reader looks at still.
import { useCallback, useLayoutEffect, useRef, type RefObject } from "react";
import type { ChatPage } from "./useChatPage";

export const FOLLOW_PX = 120;
export const OLDER_PX = 150;

export interface ChatScroll {
  /** Call right before older messages are put above, so the view can be held still. */
  holdForPrepend(): void;
}

export function useChatScroll(
  scroller: RefObject<HTMLElement>,
  content: unknown,
  viewKey: number,
): ChatScroll {
  const shownKey = useRef<number | null>(null);
  const lastHeight = useRef(0);
  const prepend = useRef<{ height: number; top: number } | null>(null);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const held = prepend.current;
    prepend.current = null;
    if (shownKey.current !== viewKey) {
      shownKey.current = viewKey;
      el.scrollTop = el.scrollHeight;
    } else if (held) {
      el.scrollTop = held.top + (el.scrollHeight - held.height);
    } else {
      // Measured against the height before this change: was the reader within reach of the end?
      const distance = lastHeight.current - el.scrollTop - el.clientHeight;
      if (distance <= FOLLOW_PX && el.scrollHeight !== lastHeight.current) {
        el.scrollTo({ top: el.scrollHeight, behavior: "smooth" });
      }
    }
    lastHeight.current = el.scrollHeight;
  }, [scroller, content, viewKey]);

  const holdForPrepend = useCallback(() => {
    const el = scroller.current;
    if (el) prepend.current = { height: el.scrollHeight, top: el.scrollTop };
  }, [scroller]);

  return { holdForPrepend };
}

/**
 * The message list's scroller for a chat page: it follows the rules above and asks for the next
 * older page once the reader is within reach of the top.
 */
export function usePageScroll(page: Pick<ChatPage, "chat" | "viewKey" | "hasMore" | "loadOlder">) {
  const scroller = useRef<HTMLDivElement>(null);
  const { holdForPrepend } = useChatScroll(scroller, page.chat.messages, page.viewKey);
  const onScroll = () => {
    const el = scroller.current;
    if (el && el.scrollTop <= OLDER_PX && page.hasMore) void page.loadOlder(holdForPrepend);
  };
  return { scroller, onScroll };
}
