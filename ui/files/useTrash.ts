// The trash for both designs: the list with its search and kind, the quota on every refresh, and
// changes that show at once and come back when the box refuses them.
import { useCallback, useEffect, useRef, useState } from "react";
import type { CloudApi } from "./cloudApi";
import { defaultCloudApi } from "./api";
import { field, readEntries } from "./entries";
import {
  readNestedHit,
  readTrashEntry,
  readTrashQuota,
  readTrashTreeEntry,
  UNKNOWN_QUOTA,
  type NestedTrashHit,
  type TrashEntry,
  type TrashQuota,
  type TrashTreeEntry,
} from "./records";

export const TRASH_QUERY_DELAY_MS = 250;
export const TRASH_LOAD_FAILED = "No se pudo cargar la papelera";
/** The shortest search that also looks inside trashed folders. */
export const DEEP_SEARCH_MIN = 2;

export type TrashKind = "file" | "dir" | null;

export interface DeepSearch {
  nested: NestedTrashHit[];
  truncated: boolean;
}

export interface UseTrash {
  entries: TrashEntry[];
  quota: TrashQuota;
  loading: boolean;
  error: string | null;
  query: string;
  kind: TrashKind;
  refresh(): Promise<void>;
  setQuery(text: string): void;
  setKind(kind: TrashKind): void;
  /** Moves a path to the trash; gives the new entry, or null when refused. */
  send(path: string): Promise<TrashEntry | null>;
  restore(id: string): Promise<boolean>;
  purge(id: string): Promise<boolean>;
  /** Empties the trash; gives the freed bytes, or null when refused. */
  empty(): Promise<number | null>;
  /** A trashed folder's content, read once for the page's life. */
  listTree(id: string): Promise<TrashTreeEntry[] | null>;
  /** Restores one item of a trashed folder; gives `row_deleted`, or null when refused. */
  restorePartial(id: string, relativePath: string): Promise<boolean | null>;
  /** Searches inside trashed folders; null for a short text, a failure, or a later search. */
  deepSearch(text: string): Promise<DeepSearch | null>;
}

export function useTrash(api: CloudApi = defaultCloudApi()): UseTrash {
  const [entries, setEntries] = useState<TrashEntry[]>([]);
  const [quota, setQuota] = useState<TrashQuota>(UNKNOWN_QUOTA);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [query, setQueryText] = useState("");
  const [appliedQuery, setAppliedQuery] = useState("");
  const [kind, setKind] = useState<TrashKind>(null);
  const listRun = useRef(0);
  const deepRun = useRef(0);
  const trees = useRef(new Map<string, TrashTreeEntry[]>());
  const entriesRef = useRef(entries);
  entriesRef.current = entries;

  const refreshQuota = useCallback(async () => {
    const answer = await api.trashQuota();
    // A quota that cannot be read keeps the last one.
    const read = answer.ok ? readTrashQuota(answer.value) : null;
    if (read) setQuota(read);
  }, [api]);

  const refresh = useCallback(async () => {
    const run = ++listRun.current;
    setLoading(true);
    const [answer] = await Promise.all([
      api.trashList({ q: appliedQuery.trim(), kind: kind ?? undefined }),
      refreshQuota(),
    ]);
    if (run !== listRun.current) return;
    setLoading(false);
    if (answer.ok) {
      setEntries(readEntries(field(answer.value, "entries"), readTrashEntry));
      setError(null);
    } else {
      setEntries([]);
      setError(TRASH_LOAD_FAILED);
    }
  }, [api, appliedQuery, kind, refreshQuota]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  useEffect(() => {
    if (query === appliedQuery) return undefined;
    const timer = window.setTimeout(() => setAppliedQuery(query), TRASH_QUERY_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [query, appliedQuery]);

  /** Takes rows off at once; puts the list as it was back when the box refuses. */
  const optimistic = useCallback(
    async <T>(
      keep: (entry: TrashEntry) => boolean,
      call: () => Promise<{ ok: boolean; value?: unknown }>,
      done: (value: unknown) => T,
    ): Promise<T | null> => {
      const before = entriesRef.current;
      setEntries(before.filter(keep));
      const answer = await call();
      if (!answer.ok) {
        setEntries(before);
        return null;
      }
      void refreshQuota();
      return done(answer.value);
    },
    [refreshQuota],
  );

  const send = useCallback(
    async (path: string) => {
      const answer = await api.trashSend(path);
      if (!answer.ok) return null;
      void refresh();
      return readTrashEntry(answer.value);
    },
    [api, refresh],
  );

  const restore = useCallback(
    async (id: string) =>
      (await optimistic(
        (e) => e.id !== id,
        () => api.trashRestore(id),
        () => true,
      )) ?? false,
    [api, optimistic],
  );
  const purge = useCallback(
    async (id: string) =>
      (await optimistic(
        (e) => e.id !== id,
        () => api.trashPurge(id),
        () => true,
      )) ?? false,
    [api, optimistic],
  );
  const empty = useCallback(
    () =>
      optimistic(
        () => false,
        () => api.trashEmpty(),
        (value) => {
          const freed = field(value, "freed_bytes");
          return typeof freed === "number" && freed >= 0 ? freed : 0;
        },
      ),
    [api, optimistic],
  );

  const listTree = useCallback(
    async (id: string) => {
      const kept = trees.current.get(id);
      if (kept) return kept;
      const answer = await api.trashTree(id);
      if (!answer.ok) return null;
      const tree = readEntries(field(answer.value, "entries"), readTrashTreeEntry);
      trees.current.set(id, tree);
      return tree;
    },
    [api],
  );

  const restorePartial = useCallback(
    async (id: string, relativePath: string) => {
      const answer = await api.trashRestorePartial(id, relativePath);
      if (!answer.ok) return null;
      const gone = field(answer.value, "row_deleted") === true;
      const tree = trees.current.get(id);
      if (tree) {
        const inside = `${relativePath}/`;
        trees.current.set(
          id,
          tree.filter(
            (e) => e.relative_path !== relativePath && !e.relative_path.startsWith(inside),
          ),
        );
      }
      if (gone) {
        trees.current.delete(id);
        setEntries((list) => list.filter((e) => e.id !== id));
      }
      void refreshQuota();
      return gone;
    },
    [api, refreshQuota],
  );

  const deepSearch = useCallback(
    async (text: string) => {
      const run = ++deepRun.current;
      const q = text.trim();
      if (q.length < DEEP_SEARCH_MIN) return null;
      const answer = await api.trashSearch(q);
      // Only the latest search's answer counts; an earlier one arriving late is dropped.
      if (run !== deepRun.current || !answer.ok) return null;
      return {
        nested: readEntries(field(answer.value, "nested"), readNestedHit),
        truncated: field(answer.value, "truncated") === true,
      };
    },
    [api],
  );

  return {
    entries,
    quota,
    loading,
    error,
    query,
    kind,
    refresh,
    setQuery: setQueryText,
    setKind,
    send,
    restore,
    purge,
    empty,
    listTree,
    restorePartial,
    deepSearch,
  };
}
