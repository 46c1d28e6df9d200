// The storage summary: read once when the section opens; "Recalcular ahora" asks the box to walk
// the files again.
import { useCallback, useEffect, useRef, useState } from "react";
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

export function useStorageSummary(
  design: Design,
  api: CloudApi = defaultCloudApi(),
): UseStorageSummary {
  const [summary, setSummary] = useState<StorageSummary | null>(null);
  const [loading, setLoading] = useState(true);
  const [refreshing, setRefreshing] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = useRef(0);

  const refresh = useCallback(
    async (force: boolean) => {
      const mine = ++run.current;
      if (force) setRefreshing(true);
      const answer = await api.storageSummary(force);
      if (mine !== run.current) return;
      setLoading(false);
      setRefreshing(false);
      const read = answer.ok ? readStorageSummary(answer.value) : null;
      if (read) {
        setSummary(read);
        setError(null);
      } else {
        setError(answer.ok ? `Error ${200}` : failureText(answer.failure, design));
      }
    },
    [api, design],
  );

  useEffect(() => {
    void refresh(false);
  }, [refresh]);

  return { summary, loading, refreshing, error, refresh };
}
