import { useEffect, useSyncExternalStore } from "react";
import { apiFetch, apiUrl } from "../shell/client";
import { useBoxQuery } from "../shell/kit";
import { pageLiveMetrics, type LiveMetrics } from "./liveMetrics";
import { HISTORY_STEP_MS, readHistory, type MetricsHistory, type Period } from "./metrics";

/** The shared live minute, reading while this page is mounted. */
export function useLiveMetrics(live: LiveMetrics = pageLiveMetrics) {
  const state = useSyncExternalStore(live.subscribe, live.getState);
  useEffect(() => live.attach(), [live]);
  return state;
}

export type HistoryState =
  | { type: "loading" }
  | { type: "ready"; history: MetricsHistory }
  | { type: "absent" }
  | { type: "error" };

type HistoryAnswer =
  { type: "ready"; history: MetricsHistory } | { type: "absent" } | { type: "error" };

export async function readMetricsHistory(range: Exclude<Period, "live">): Promise<HistoryAnswer> {
  try {
    const response = await apiFetch(apiUrl(`system/metrics/history?range=${range}`), {
      cache: "no-store",
    });
    if (response.status === 404) return { type: "absent" };
    if (!response.ok) return { type: "error" };
    const history = readHistory(await response.json());
    return history ? { type: "ready", history } : { type: "error" };
  } catch {
    return { type: "error" };
  }
}

/** One period's history, read at once and every minute while visible; a failure keeps earlier data. */
export function useMetricsHistory(period: Period): HistoryState | null {
  const { data } = useBoxQuery<HistoryAnswer>({
    key: ["system", "metrics", "history", period],
    read: async (before) => {
      const answer = await readMetricsHistory(period as Exclude<Period, "live">);
      return answer.type === "error" && before?.type === "ready" ? before : answer;
    },
    enabled: period !== "live",
    refetchInterval: HISTORY_STEP_MS,
    pollOnlyShown: true,
  });
  if (period === "live") return null;
  return data ?? { type: "loading" };
}
