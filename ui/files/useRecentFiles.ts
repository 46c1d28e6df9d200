// The recents for both designs: the filters and the search 250 ms after typing, and removals that
// show at once and come back when the box refuses them.
import { useCallback, useEffect, useRef, useState } from "react";
import type { CloudApi } from "./cloudApi";
import { defaultCloudApi } from "./api";
import { field, readEntries } from "./entries";
import { readRecent, type RecentAction, type RecentEntry } from "./records";

export const RECENT_QUERY_DELAY_MS = 250;

export type RecentFilter = "all" | Exclude<RecentAction, "rename">;

export interface UseRecentFiles {
  entries: RecentEntry[];
  total: number;
  filter: RecentFilter;
  setFilter(filter: RecentFilter): void;
  includeDirs: boolean;
  setIncludeDirs(on: boolean): void;
  query: string;
  setQuery(text: string): void;
  loading: boolean;
  error: boolean;
  removeOne(path: string): Promise<boolean>;
  /** Clears the list; gives the box's count, or null when refused. */
  clearAll(): Promise<number | null>;
  refresh(): Promise<void>;
}

export function useRecentFiles(api: CloudApi = defaultCloudApi()): UseRecentFiles {
  const [entries, setEntries] = useState<RecentEntry[]>([]);
  const [total, setTotal] = useState(0);
  const [filter, setFilter] = useState<RecentFilter>("all");
  const [includeDirs, setIncludeDirs] = useState(false);
  const [query, setQuery] = useState("");
  const [applied, setApplied] = useState("");
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState(false);
  const run = useRef(0);
  const state = useRef({ entries, total });
  state.current = { entries, total };

  const refresh = useCallback(async () => {
    const mine = ++run.current;
    setLoading(true);
    const answer = await api.recent({
      action: filter === "all" ? undefined : filter,
      includeDirs,
      q: applied.trim(),
    });
    if (mine !== run.current) return;
    setLoading(false);
    setError(!answer.ok);
    const list = answer.ok ? readEntries(field(answer.value, "entries"), readRecent) : [];
    const count = answer.ok ? field(answer.value, "total") : 0;
    setEntries(list);
    setTotal(typeof count === "number" && count >= 0 ? count : list.length);
  }, [api, filter, includeDirs, applied]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  useEffect(() => {
    if (query === applied) return undefined;
    const timer = window.setTimeout(() => setApplied(query), RECENT_QUERY_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [query, applied]);

  const removeOne = useCallback(
    async (path: string) => {
      const before = state.current;
      setEntries(before.entries.filter((e) => e.path !== path));
      setTotal(Math.max(0, before.total - 1));
      const answer = await api.recentRemove(path);
      if (!answer.ok) {
        setEntries(before.entries);
        setTotal(before.total);
      }
      return answer.ok;
    },
    [api],
  );

  const clearAll = useCallback(async () => {
    const before = state.current;
    setEntries([]);
    setTotal(0);
    const answer = await api.recentClear();
    if (!answer.ok) {
      setEntries(before.entries);
      setTotal(before.total);
      return null;
    }
    const deleted = field(answer.value, "deleted");
    return typeof deleted === "number" && deleted >= 0 ? deleted : 0;
  }, [api]);

  return {
    entries,
    total,
    filter,
    setFilter,
    includeDirs,
    setIncludeDirs,
    query,
    setQuery,
    loading,
    error,
    removeOne,
    clearAll,
    refresh,
  };
}
