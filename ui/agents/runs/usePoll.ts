// Box data read again on an interval while a view shows it: waiting and cancelled runs, usage and
// metrics. Every timer belongs to the view that mounted it and stops with it; an answer that
// arrives after the view went away, or after a newer request, is dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { useNotifications } from "../../shell/notifications";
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

/** Loads at once, then every `everyMs` (never for null), again whenever `key` changes. */
export function usePoll<T>(load: () => Promise<T>, everyMs: number | null, key = ""): Polled<T> {
  const [data, setData] = useState<T | null>(null);
  const [error, setError] = useState<string | null>(null);
  const loader = useRef(load);
  loader.current = load;
  const generation = useRef(0);
  const mounted = useRef(true);

  const reload = useCallback(() => {
    generation.current += 1;
    const mine = generation.current;
    loader.current().then(
      (value) => {
        if (!mounted.current || mine !== generation.current) return;
        setData(value);
        setError(null);
      },
      (failure: unknown) => {
        if (!mounted.current || mine !== generation.current) return;
        setError(failure instanceof Error ? failure.message : String(failure));
      },
    );
  }, []);

  useEffect(() => {
    mounted.current = true;
    reload();
    const timer = everyMs === null ? null : window.setInterval(reload, everyMs);
    return () => {
      mounted.current = false;
      if (timer !== null) window.clearInterval(timer);
    };
  }, [reload, everyMs, key]);

  return { data, error, reload };
}

/** Runs waiting for approval across agents: every 30 s, and at once when the box says so. */
export function useWaitingRuns(api: RunsApi): Polled<AgentRun[]> {
  const polled = usePoll(async () => (await api.waiting()).runs, WAITING_EVERY_MS);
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
): Polled<AgentRun[]> => usePoll(() => api.cancelled(limit), everyMs, String(limit));

export const useAgentUsage = (api: RunsApi, agentId: string): Polled<AgentUsage> =>
  usePoll(() => api.usage(agentId), USAGE_EVERY_MS, agentId);

export const useAllUsage = (api: RunsApi): Polled<AllUsage> =>
  usePoll(() => api.allUsage(), USAGE_EVERY_MS);

export const useMetrics = (api: RunsApi, agentId: string): Polled<VersionMetrics[]> =>
  usePoll(() => api.metrics(agentId), METRICS_EVERY_MS, agentId);
