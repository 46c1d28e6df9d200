// The chat's scrolling: another conversation opens at its end; new content follows only a reader
// who is at the end; an older page put above keeps what the reader looks at still. While an
// answer streams, the follow waits for the next frame, so it scrolls once a frame whatever the
// number of changes, and nothing here reads the layout on a change: whether the reader is at the
// end is learnt from the scroll events.
import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { onNextFrame } from "../nextFrame";
import type { ChatPage } from "./useChatPage";

export const FOLLOW_PX = 120;
export const OLDER_PX = 150;

export interface ChatScroll {
  /** Call right before older messages are put above, so the view can be held still. */
  holdForPrepend(): void;
  /** Call from the scroller's scroll events. */
  noteScroll(): void;
}

export function useChatScroll(
  scroller: RefObject<HTMLElement>,
  content: unknown,
  viewKey: number,
): ChatScroll {
  const shownKey = useRef<number | null>(null);
  const atEnd = useRef(true);
  const prepend = useRef<{ height: number; top: number } | null>(null);
  const pendingFollow = useRef<(() => void) | null>(null);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const held = prepend.current;
    prepend.current = null;
    if (shownKey.current !== viewKey) {
      shownKey.current = viewKey;
      atEnd.current = true;
      el.scrollTop = el.scrollHeight;
    } else if (held) {
      el.scrollTop = held.top + (el.scrollHeight - held.height);
    } else if (atEnd.current && !pendingFollow.current) {
      pendingFollow.current = onNextFrame(() => {
        pendingFollow.current = null;
        if (atEnd.current) el.scrollTop = el.scrollHeight;
      });
    }
  }, [scroller, content, viewKey]);

  useEffect(
    () => () => {
      pendingFollow.current?.();
      pendingFollow.current = null;
    },
    [],
  );

  const holdForPrepend = useCallback(() => {
    const el = scroller.current;
    if (el) prepend.current = { height: el.scrollHeight, top: el.scrollTop };
  }, [scroller]);

  const noteScroll = useCallback(() => {
    const el = scroller.current;
    if (el) atEnd.current = el.scrollHeight - el.scrollTop - el.clientHeight <= FOLLOW_PX;
  }, [scroller]);

  return { holdForPrepend, noteScroll };
}

/**
 * The message list's scroller for a chat page: it follows the rules above and asks for the next
 * older page once the reader is within reach of the top.
 */
export function usePageScroll(page: Pick<ChatPage, "chat" | "viewKey" | "hasMore" | "loadOlder">) {
  const scroller = useRef<HTMLDivElement>(null);
  const { holdForPrepend, noteScroll } = useChatScroll(scroller, page.chat.messages, page.viewKey);
  const onScroll = () => {
    noteScroll();
    const el = scroller.current;
    if (el && el.scrollTop <= OLDER_PX && page.hasMore) void page.loadOlder(holdForPrepend);
  };
  return { scroller, onScroll };
}
