// The conversations one key opened, for both designs: read thirty at a time, each "Ver más" adding
// the next page under those shown, and read again from the first page after a delete.
import { useMemo } from "react";
import { useBoxPages, type BoxPagesResult } from "../../shell/kit";
import type { ApiConversation, ConversationPage } from "./keysApi";

/** What the conversation list needs of either design's keys api. */
export interface ConversationsSource {
  conversations(id: string, offset: number): Promise<ConversationPage>;
}

// Asked again for every page of a list while it renders: each list of pages is merged once.
const mergedOf = new WeakMap<ConversationPage[], ApiConversation[]>();

/** The pages as one list, a conversation a later page repeats shown once, where it first came. */
export function mergedConversations(pages: ConversationPage[]): ApiConversation[] {
  const known = mergedOf.get(pages);
  if (known) return known;
  const seen = new Set<string>();
  const list: ApiConversation[] = [];
  for (const page of pages)
    for (const c of page.conversations) {
      if (seen.has(c.id)) continue;
      seen.add(c.id);
      list.push(c);
    }
  mergedOf.set(pages, list);
  return list;
}

export interface KeyConversations extends Omit<BoxPagesResult<ConversationPage>, "pages"> {
  /** The conversations read so far; null before the first page. */
  list: ApiConversation[] | null;
  /** How many the box says the key has, as its last page said. */
  total: number;
}

export function useKeyConversations(api: ConversationsSource, keyId: string): KeyConversations {
  const paged = useBoxPages<ConversationPage>({
    key: ["keys", keyId, "conversations"],
    read: (offset) => api.conversations(keyId, offset),
    // The next page starts after the conversations shown, while the box says there are more.
    next: (pages) => {
      const shown = mergedConversations(pages).length;
      return shown < (pages.at(-1)?.total ?? 0) ? shown : null;
    },
    source: api,
  });
  const { pages, ...rest } = paged;
  const list = useMemo(() => (pages ? mergedConversations(pages) : null), [pages]);
  return { ...rest, list, total: pages?.at(-1)?.total ?? 0 };
}
