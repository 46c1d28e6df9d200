// What the v3 "Mis cosas" reads: five kinds at once, the calendar's events and the pending
// suggestions, read again whenever the box announces a change.
import { useCallback, useMemo } from "react";
import { invalidateBoxQuery, useBoxQuery } from "../../shell/kit";
import { useNotifications } from "../../shell/notifications";
import { useEvents } from "../calendar/useEvents";
import type { UserItem } from "./items";
import { createItemsApi, type ItemsApi } from "./itemsApi";
import type { ItemSuggestion } from "./suggestions";
import { LOADED_KINDS, type V3Loaded } from "./v3Items";

const EMPTY: V3Loaded = { list: [], task: [], note: [], poem: [], link: [] };
const NO_SUGGESTIONS: ItemSuggestion[] = [];

interface V3Read {
  loaded: V3Loaded;
  /** True when one of the kinds could not be read; what was shown before stays. */
  failed: boolean;
  suggestions: ItemSuggestion[];
}

const V3_KEY = ["items", "v3"];

export function useV3Items(api: ItemsApi = defaultApi) {
  const events = useEvents();
  const query = useBoxQuery<V3Read>({
    key: V3_KEY,
    source: api,
    read: async (previous) => {
      const answers = await Promise.all(
        LOADED_KINDS.map((kind) =>
          api.list({ kind, limit: 200, ...(kind === "task" ? { completed: false } : {}) }),
        ),
      );
      const pending = await api.suggestions();
      const read: V3Read = {
        loaded: previous?.loaded ?? EMPTY,
        failed: !answers.every((a) => a.ok),
        suggestions: pending.ok ? pending.value : (previous?.suggestions ?? NO_SUGGESTIONS),
      };
      if (!read.failed) {
        read.loaded = { ...EMPTY };
        LOADED_KINDS.forEach((kind, i) => {
          const answer = answers[i];
          if (answer.ok) read.loaded[kind] = answer.value;
        });
      }
      return read;
    },
  });
  const { refetch, setData } = query;
  const loaded = query.data?.loaded ?? EMPTY;
  const suggestions = query.data?.suggestions ?? NO_SUGGESTIONS;
  const setSuggestions = useCallback(
    (next: ItemSuggestion[]) =>
      setData((now) => ({ loaded: EMPTY, failed: false, ...now, suggestions: next })),
    [setData],
  );
  const reload = useCallback(async () => void (await refetch()), [refetch]);
  const { status } = useNotifications((message) => {
    if (message.type === "item_changed") void invalidateBoxQuery(V3_KEY);
  });

  const all = useMemo(() => LOADED_KINDS.flatMap((kind) => loaded[kind] as UserItem[]), [loaded]);
  return {
    ...loaded,
    all,
    loading: query.isPending,
    failed: query.data?.failed ?? false,
    suggestions,
    setSuggestions,
    reload,
    events,
    live: status === "connected",
    api,
  };
}

export type V3Items = ReturnType<typeof useV3Items>;

const defaultApi = createItemsApi();
