import { useCallback, useMemo } from "react";
import { useBoxQuery } from "../../shell/kit";

export type V3ReadState<T> =
  { type: "loading" } | { type: "failed"; message: string } | { type: "ready"; value: T };

/**
 * One read of a v3 section: loading, failed (with retry) or its value, the same object until the
 * read changes. `read` names the read, so give one that lives as long as the page (a module's
 * function), not one made on each render.
 */
export function useV3Read<T>(read: () => Promise<T>): [V3ReadState<T>, () => void] {
  const query = useBoxQuery({ key: ["settings", "v3"], source: read, read: () => read() });
  const { refetch, data, error, status } = query;
  const waiting = status === "pending" || (status === "error" && query.isFetching);
  const retry = useCallback(() => void refetch(), [refetch]);
  const state = useMemo((): V3ReadState<T> => {
    if (waiting) return { type: "loading" };
    if (status === "error") {
      const thrown: unknown = error;
      return { type: "failed", message: thrown instanceof Error ? thrown.message : "" };
    }
    return { type: "ready", value: data as T };
  }, [waiting, status, error, data]);
  return [state, retry];
}
