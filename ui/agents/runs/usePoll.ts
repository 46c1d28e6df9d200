// Box data read again on an interval while a view shows it: waiting and cancelled runs, usage and
// metrics. Each poll is a read of the main window's query cache, so its timer belongs to the views
// that show it and stops with the last of them, and an answer that arrives after the view went away,
// after a newer request or for the profile before is dropped.
import { useCallback } from "react";
import { useNotifications } from "../../shell/notifications";
import { useBoxQuery } from "../../shell/kit";
import type { AgentRun, AgentUsage, AllUsage, VersionMetrics } from "./records";
import type { RunsApi } from "./runsApi";

export const WAITING_EVERY_MS = 30_000;
export const CANCELLED_EVERY_MS = 60_000;
export const USAGE_EVERY_MS = 30_000;
export const METRICS_EVERY_MS = 60_000;

export interface Polled<T> {
  data: T | null;
  /** The failure's message; the last data stays. */
  error: string | null;
  reload(): void;
}

const asError = (failure: unknown) =>
  failure instanceof Error ? failure : new Error(String(failure));

/**
 * Loads at once, then every `everyMs` (never for null), again whenever `key` changes; the answer
 * shown stays until the next key's lands. `source` is the api the load goes through.
 */
export function usePoll<T>(
  key: readonly unknown[],
  load: () => Promise<T>,
  everyMs: number | null,
  source?: object,
): Polled<T> {
  const query = useBoxQuery<T>({
    key: ["agents", "poll", ...key],
    read: () => load().catch((failure: unknown) => Promise.reject(asError(failure))),
    source,
    refetchInterval: everyMs ?? false,
    keepPrevious: true,
  });
  const data = query.data;
  const { refetch } = query;
  const reload = useCallback(() => void refetch(), [refetch]);
  return { data: data ?? null, error: query.error?.message ?? null, reload };
}

/** Runs waiting for approval across agents: every 30 s, and at once when the box says so. */
export function useWaitingRuns(api: RunsApi): Polled<AgentRun[]> {
  const polled = usePoll(
    ["waiting"],
    async () => (await api.waiting()).runs,
    WAITING_EVERY_MS,
    api,
  );
  const { reload } = polled;
  useNotifications((message) => {
    if (message.type === "agent.waiting_approval") reload();
  });
  return polled;
}

/** Cancelled runs across agents, the newest `limit`; read again every `everyMs` when given. */
export const useCancelledRuns = (
  api: RunsApi,
  limit: number,
  everyMs: number | null,
): Polled<AgentRun[]> => usePoll(["cancelled", limit], () => api.cancelled(limit), everyMs, api);

export const useAgentUsage = (api: RunsApi, agentId: string): Polled<AgentUsage> =>
  usePoll(["usage", agentId], () => api.usage(agentId), USAGE_EVERY_MS, api);

export const useAllUsage = (api: RunsApi): Polled<AllUsage> =>
  usePoll(["usage"], () => api.allUsage(), USAGE_EVERY_MS, api);

export const useMetrics = (api: RunsApi, agentId: string): Polled<VersionMetrics[]> =>
  usePoll(["metrics", agentId], () => api.metrics(agentId), METRICS_EVERY_MS, api);
