// The recents for both designs: the filters and the search 250 ms after typing, and removals that
// show at once and come back when the box refuses them.
import { useCallback, useEffect, useRef, useState } from "react";
import { useBoxQuery } from "../shell/kit";
import type { CloudApi } from "./cloudApi";
import { defaultCloudApi } from "./api";
import { field, readEntries } from "./entries";
import { readRecent, type RecentAction, type RecentEntry } from "./records";

export const RECENT_QUERY_DELAY_MS = 250;

const EMPTY = { entries: [], total: 0, error: false };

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

/** One reading of the list; a refused one shows as empty, with its error. */
interface Reading {
  entries: RecentEntry[];
  total: number;
  error: boolean;
}

export function useRecentFiles(api: CloudApi = defaultCloudApi()): UseRecentFiles {
  const [filter, setFilter] = useState<RecentFilter>("all");
  const [includeDirs, setIncludeDirs] = useState(false);
  const [query, setQuery] = useState("");
  const [applied, setApplied] = useState("");
  const q = applied.trim();
  const read = useBoxQuery<Reading>({
    key: ["files", "recent", filter, includeDirs, q],
    read: async () => {
      const answer = await api.recent({
        action: filter === "all" ? undefined : filter,
        includeDirs,
        q,
      });
      const list = answer.ok ? readEntries(field(answer.value, "entries"), readRecent) : [];
      const count = answer.ok ? field(answer.value, "total") : 0;
      return {
        entries: list,
        total: typeof count === "number" && count >= 0 ? count : list.length,
        error: !answer.ok,
      };
    },
    source: api,
    // Another filter keeps the list shown until its own answer lands.
    keepPrevious: true,
  });
  const shown = read.data ?? EMPTY;
  const state = useRef(shown);
  state.current = shown;
  const { refetch, setData } = read;
  const refresh = useCallback(() => refetch().then(() => undefined), [refetch]);
  const show = useCallback(
    (entries: RecentEntry[], total: number) =>
      setData((now) => ({ error: false, ...now, entries, total })),
    [setData],
  );

  useEffect(() => {
    if (query === applied) return undefined;
    const timer = window.setTimeout(() => setApplied(query), RECENT_QUERY_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [query, applied]);

  const removeOne = useCallback(
    async (path: string) => {
      const before = state.current;
      show(
        before.entries.filter((e) => e.path !== path),
        Math.max(0, before.total - 1),
      );
      const answer = await api.recentRemove(path);
      if (!answer.ok) show(before.entries, before.total);
      return answer.ok;
    },
    [api, show],
  );

  const clearAll = useCallback(async () => {
    const before = state.current;
    show([], 0);
    const answer = await api.recentClear();
    if (!answer.ok) {
      show(before.entries, before.total);
      return null;
    }
    const deleted = field(answer.value, "deleted");
    return typeof deleted === "number" && deleted >= 0 ? deleted : 0;
  }, [api, show]);

  return {
    entries: shown.entries,
    total: shown.total,
    filter,
    setFilter,
    includeDirs,
    setIncludeDirs,
    query,
    setQuery,
    loading: read.isFetching,
    error: shown.error,
    removeOne,
    clearAll,
    refresh,
  };
}
