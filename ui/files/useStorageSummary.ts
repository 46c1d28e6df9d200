// The storage summary: read once when the section opens; "Recalcular ahora" asks the box to walk
// the files again.
import { useCallback, useRef, useState } from "react";
import { useBoxQuery } from "../shell/kit";
import type { CloudApi } from "./cloudApi";
import { failureText } from "./cloudApi";
import { defaultCloudApi } from "./api";
import type { Design } from "./kinds";
import { readStorageSummary, type StorageSummary } from "./records";

export interface UseStorageSummary {
  summary: StorageSummary | null;
  loading: boolean;
  refreshing: boolean;
  error: string | null;
  refresh(force: boolean): Promise<void>;
}

/** One reading: the summary shown, and what went wrong with the last read. */
interface Reading {
  summary: StorageSummary | null;
  error: string | null;
}

export function useStorageSummary(
  design: Design,
  api: CloudApi = defaultCloudApi(),
): UseStorageSummary {
  // The next read asks the box to walk the files again.
  const forced = useRef(false);
  const [forcing, setForcing] = useState(false);
  const query = useBoxQuery<Reading>({
    key: ["files", "storage-summary", design],
    read: async (before) => {
      const force = forced.current;
      forced.current = false;
      const answer = await api.storageSummary(force);
      const read = answer.ok ? readStorageSummary(answer.value) : null;
      if (read) return { summary: read, error: null };
      const error = answer.ok ? `Error ${200}` : failureText(answer.failure, design);
      // A failed read keeps the summary shown before it.
      return { summary: before?.summary ?? null, error };
    },
    source: api,
  });
  const { refetch } = query;

  const refresh = useCallback(
    async (force: boolean) => {
      forced.current = force;
      setForcing(force);
      await refetch();
    },
    [refetch],
  );

  return {
    summary: query.data?.summary ?? null,
    loading: query.data === undefined,
    refreshing: forcing && query.isFetching,
    error: query.data?.error ?? null,
    refresh,
  };
}
