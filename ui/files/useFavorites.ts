// Favourites for both designs: one load at a time, toggles that put the box's entry first, and a
// removal that shows at once and comes back when the box refuses it.
import { useCallback, useEffect, useRef, useState } from "react";
import type { CloudApi } from "./cloudApi";
import { defaultCloudApi } from "./api";
import { field, readEntries } from "./entries";
import { readFavorite, type FavoriteEntry } from "./records";

export interface UseFavorites {
  entries: FavoriteEntry[];
  isFavorite(path: string): boolean;
  /** Gives whether the path is now a favourite, or null when refused. */
  toggle(path: string, isDir: boolean): Promise<boolean | null>;
  add(path: string, isDir: boolean): Promise<boolean>;
  remove(path: string): Promise<boolean>;
  /** The favourites among the paths; an empty set when the box cannot say. */
  checkBatch(paths: string[]): Promise<Set<string>>;
  refresh(): Promise<void>;
}

export function useFavorites(api: CloudApi = defaultCloudApi()): UseFavorites {
  const [entries, setEntries] = useState<FavoriteEntry[]>([]);
  const entriesRef = useRef(entries);
  entriesRef.current = entries;
  const loading = useRef<Promise<void> | null>(null);

  const refresh = useCallback(() => {
    // A load that is already running is the one every caller waits for.
    loading.current ??= (async () => {
      try {
        const answer = await api.favorites();
        if (answer.ok) setEntries(readEntries(field(answer.value, "entries"), readFavorite));
      } finally {
        loading.current = null;
      }
    })();
    return loading.current;
  }, [api]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  const isFavorite = useCallback(
    (path: string) => entries.some((e) => e.original_path === path),
    [entries],
  );

  const toggle = useCallback(
    async (path: string, isDir: boolean) => {
      const answer = await api.favoriteToggle(path, isDir);
      if (!answer.ok) return null;
      const favorited = field(answer.value, "favorited") === true;
      const entry = readFavorite(field(answer.value, "entry")) ?? {
        original_path: path,
        name: path.split(/[\\/]/).filter(Boolean).pop() ?? path,
        is_dir: isDir,
      };
      setEntries((list) => {
        const others = list.filter((e) => e.original_path !== path);
        return favorited ? [entry, ...others] : others;
      });
      return favorited;
    },
    [api],
  );

  const add = useCallback(
    async (path: string, isDir: boolean) => {
      const answer = await api.favoriteAdd(path, isDir);
      if (!answer.ok) return false;
      const entry = readFavorite(answer.value);
      if (entry) {
        setEntries((list) => [entry, ...list.filter((e) => e.original_path !== path)]);
      } else void refresh();
      return true;
    },
    [api, refresh],
  );

  const remove = useCallback(
    async (path: string) => {
      const before = entriesRef.current;
      setEntries(before.filter((e) => e.original_path !== path));
      const answer = await api.favoriteRemove(path);
      if (!answer.ok) setEntries(before);
      return answer.ok;
    },
    [api],
  );

  const checkBatch = useCallback(
    async (paths: string[]) => {
      const answer = await api.favoriteCheck(paths);
      const found = answer.ok ? field(answer.value, "favorited_paths") : null;
      return new Set(Array.isArray(found) ? found.filter((p) => typeof p === "string") : []);
    },
    [api],
  );

  return { entries, isFavorite, toggle, add, remove, checkBatch, refresh };
}
