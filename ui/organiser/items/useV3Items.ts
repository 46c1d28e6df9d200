// What the v3 "Mis cosas" reads: five kinds at once, the calendar's events and the pending
// suggestions, read again whenever the box announces a change.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useNotifications } from "../../shell/notifications";
import { useEvents } from "../calendar/useEvents";
import type { UserItem } from "./items";
import { createItemsApi, type ItemsApi } from "./itemsApi";
import type { ItemSuggestion } from "./suggestions";
import { LOADED_KINDS, type V3Loaded } from "./v3Items";

const EMPTY: V3Loaded = { list: [], task: [], note: [], poem: [], link: [] };

export function useV3Items(api: ItemsApi = defaultApi) {
  const events = useEvents();
  const [loaded, setLoaded] = useState<V3Loaded>(EMPTY);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const [suggestions, setSuggestions] = useState<ItemSuggestion[]>([]);
  const generation = useRef(0);
  const { status } = useNotifications((message) => {
    if (message.type === "item_changed") void reload();
  });

  const reload = useCallback(async () => {
    generation.current += 1;
    const mine = generation.current;
    const answers = await Promise.all(
      LOADED_KINDS.map((kind) =>
        api.list({ kind, limit: 200, ...(kind === "task" ? { completed: false } : {}) }),
      ),
    );
    const pending = await api.suggestions();
    if (mine !== generation.current) return;
    if (answers.every((a) => a.ok)) {
      const next = { ...EMPTY };
      LOADED_KINDS.forEach((kind, i) => {
        const answer = answers[i];
        if (answer.ok) next[kind] = answer.value;
      });
      setLoaded(next);
      setFailed(false);
    } else setFailed(true);
    if (pending.ok) setSuggestions(pending.value);
    setLoading(false);
  }, [api]);

  useEffect(() => void reload(), [reload]);

  const all = useMemo(() => LOADED_KINDS.flatMap((kind) => loaded[kind] as UserItem[]), [loaded]);
  return {
    ...loaded,
    all,
    loading,
    failed,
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
