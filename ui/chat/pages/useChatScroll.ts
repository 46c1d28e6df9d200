// The chat's scrolling: another conversation opens at its end; new content follows only a reader
// who is at the end; an older page put above keeps what the reader looks at still. While an
// answer streams, the follow waits for the next frame, so it scrolls once a frame whatever the
// number of changes, and nothing here reads the layout on a change: whether the reader is at the
// end is learnt from the scroll events. Messages put on screen together (a conversation opened,
// an older page) are drawn a few a frame, the newest first, so that no frame pays for a whole page.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type RefObject,
} from "react";
import { flushSync } from "react-dom";
import type { VirtualListHandle } from "../../shell/kit";
import { onNextFrame } from "../nextFrame";
import type { ChatMessage } from "../types";
import type { ChatPage } from "./useChatPage";

export const FOLLOW_PX = 120;
export const OLDER_PX = 150;
/** How many of the messages put on screen together are drawn each frame. */
export const REVEAL_PER_FRAME = 10;
/**
 * From this many messages on screen only those near the view are drawn: below it a conversation
 * is drawn whole, so the browser's find sees all of it.
 */
export const MESSAGES_VIRTUAL_FROM = 200;
/** A message's height before it is drawn: a short question or a few lines of answer. */
export const MESSAGE_ESTIMATE_PX = 96;
export const messageKey = (message: ChatMessage) => message.id;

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
  list?: RefObject<VirtualListHandle | null>,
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

  // The list holds the first message on screen where it stands; the height that grows above is a
  // guess once the list draws by windows, as messages not drawn yet have no height of their own.
  const holdForPrepend = useCallback(() => {
    if (list?.current) {
      list.current.holdPlace();
      return;
    }
    const el = scroller.current;
    if (el) prepend.current = { height: el.scrollHeight, top: el.scrollTop };
  }, [scroller, list]);

  // Only a move up leaves the end: a long list drawn by windows also scrolls itself down as the
  // rows it draws turn out taller than guessed, and that must not stop the follow.
  const lastTop = useRef(0);
  const noteScroll = useCallback(() => {
    const el = scroller.current;
    if (!el) return;
    const near = el.scrollHeight - el.scrollTop - el.clientHeight <= FOLLOW_PX;
    if (near || el.scrollTop < lastTop.current) atEnd.current = near;
    lastTop.current = el.scrollTop;
  }, [scroller]);

  return { holdForPrepend, noteScroll };
}

interface Reveal {
  viewKey: number;
  first: string | undefined;
  /** How many of the oldest messages are not drawn yet. */
  hidden: number;
}

/**
 * The messages to draw: all but those of a conversation just put on screen or of a page just put
 * above, which wait to come in a slice at a time (`revealMore`).
 */
function useRevealedMessages(
  messages: ChatMessage[],
  viewKey: number,
): { shown: ChatMessage[]; shownFrom: number; revealMore(): void } {
  const first = messages[0]?.id;
  const onScreen = (hidden: number): Reveal => ({ viewKey, first, hidden });
  const [reveal, setReveal] = useState(() =>
    onScreen(Math.max(0, messages.length - REVEAL_PER_FRAME)),
  );
  let hidden = reveal.hidden;
  if (reveal.viewKey !== viewKey) {
    hidden = Math.max(0, messages.length - REVEAL_PER_FRAME);
  } else if (reveal.first !== first) {
    // Messages put above the one that was first are one more page to come in; any other change of
    // the first message is drawn at once.
    const at = messages.findIndex((message) => message.id === reveal.first);
    hidden = at > 0 ? reveal.hidden + at : 0;
  }
  hidden = Math.min(hidden, messages.length);
  if (reveal.viewKey !== viewKey || reveal.first !== first || reveal.hidden !== hidden)
    setReveal(onScreen(hidden));

  const revealMore = useCallback(
    () => setReveal((now) => ({ ...now, hidden: Math.max(0, now.hidden - REVEAL_PER_FRAME) })),
    [],
  );
  const shown = useMemo(() => messages.slice(hidden), [messages, hidden]);
  return { shown, shownFrom: hidden, revealMore };
}

/**
 * The message list's scroller for a chat page: it follows the rules above and asks for the next
 * older page once the reader is within reach of the top.
 */
export function usePageScroll(page: Pick<ChatPage, "chat" | "viewKey" | "hasMore" | "loadOlder">) {
  const scroller = useRef<HTMLDivElement>(null);
  const list = useRef<VirtualListHandle>(null);
  const { shown, shownFrom, revealMore } = useRevealedMessages(page.chat.messages, page.viewKey);
  const { holdForPrepend, noteScroll } = useChatScroll(scroller, shown, page.viewKey, list);
  // One slice a frame, put above with the view held still; drawn within the frame, so that the
  // view is held at what was measured.
  useEffect(() => {
    if (shownFrom === 0) return;
    return onNextFrame(() =>
      flushSync(() => {
        holdForPrepend();
        revealMore();
      }),
    );
  }, [shownFrom, holdForPrepend, revealMore]);
  const onScroll = () => {
    noteScroll();
    const el = scroller.current;
    // The next page is asked for once the one coming in is all drawn.
    if (el && el.scrollTop <= OLDER_PX && page.hasMore && shownFrom === 0)
      void page.loadOlder(holdForPrepend);
  };
  return { scroller, list, onScroll, shown, shownFrom };
}
