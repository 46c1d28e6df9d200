// The agents page's data: the agents and the usage together, then the recent runs of the cards on
// screen, and the catalogue beside them. One agent can be read again or replaced as an action
// answers.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useBoxQuery } from "../../shell/kit";
import type { AgentRun, AllUsage } from "../runs/records";
import type { RunsApi } from "../runs/runsApi";
import { EMPTY_CATALOG, type AgentCatalog } from "./recipe";
import { createRunsQueue } from "./runsQueue";
import type { V3Agent, V3AgentsApi } from "./v3AgentsApi";

/** How many runs each card's strip and state read. */
export const CARD_RUNS = 30;
/** How many cards' runs are asked of the box at once. */
const RUNS_IN_FLIGHT = 6;

export interface AgentsPageData {
  agents: V3Agent[] | null;
  failed: boolean;
  usage: AllUsage | null;
  /** The runs read so far, of the cards that were drawn. */
  runs: ReadonlyMap<string, AgentRun[]>;
  /** The cards drawn now, whose runs are read if they were not yet; changes at each reload. */
  wantRuns(ids: readonly string[]): void;
  /** Null until loaded; a failed part counts as empty. */
  catalog: AgentCatalog | null;
  reload(): void;
  /** Reads one agent and its runs again. */
  refresh(id: string): Promise<void>;
  /** Shows an agent as an action left it (or removes it for null). */
  put(id: string, agent: V3Agent | null): void;
}

interface Listing {
  list: V3Agent[];
  usage: AllUsage | null;
  /** Which read this is: each one renews the cards' runs, even when nothing changed. */
  read: number;
}

let reads = 0;

export function useAgentsPage(api: V3AgentsApi, runsApi: RunsApi): AgentsPageData {
  const [runs, setRuns] = useState<Map<string, AgentRun[]>>(new Map());
  const [round, setRound] = useState(0);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => void (mounted.current = false);
  }, []);

  const listing = useBoxQuery<Listing>({
    key: ["agents", "page"],
    source: api,
    read: async () => {
      const [list, usage] = await Promise.all([api.agents(), runsApi.allUsage().catch(() => null)]);
      reads += 1;
      return { list, usage, read: reads };
    },
  });
  const catalogRead = useBoxQuery({
    key: ["agents", "catalog"],
    source: api,
    read: () => api.catalog(),
  });

  const runsOf = useCallback(
    (id: string) =>
      runsApi.runs(id, CARD_RUNS).then(
        ({ runs: list }) => list,
        () => [] as AgentRun[],
      ),
    [runsApi],
  );

  const queue = useMemo(
    () =>
      createRunsQueue({
        limit: RUNS_IN_FLIGHT,
        read: runsOf,
        onRead: (id, list: AgentRun[]) => {
          if (mounted.current) setRuns((now) => new Map(now).set(id, list));
        },
      }),
    [runsOf],
  );
  // A new round at each reload hands the list a new `wantRuns`, so it tells the cards again.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- `round` is what renews it
  const wantRuns = useCallback((ids: readonly string[]) => queue.want(ids), [queue, round]);

  const landed = listing.data?.read;
  useEffect(() => {
    if (landed === undefined) return;
    // The runs shown stay until the cards' new ones answer.
    queue.reset();
    setRound((n) => n + 1);
  }, [landed, queue]);

  const { refetch, setData } = listing;
  const reload = useCallback(() => void refetch(), [refetch]);

  const put = useCallback(
    (id: string, agent: V3Agent | null) => {
      setData((now) => {
        if (!now) return now as unknown as Listing;
        const list =
          agent === null
            ? now.list.filter((a) => a.id !== id)
            : now.list.some((a) => a.id === id)
              ? now.list.map((a) => (a.id === id ? agent : a))
              : [...now.list, agent];
        return { ...now, list };
      });
    },
    [setData],
  );

  const refresh = useCallback(
    async (id: string) => {
      const [agent, list] = await Promise.all([api.agent(id).catch(() => null), runsOf(id)]);
      if (!mounted.current) return;
      if (agent) put(id, agent);
      setRuns((now) => new Map(now).set(id, list));
    },
    [api, put, runsOf],
  );

  // A reload under way no longer shows the failure before it.
  const failed = listing.isError && !listing.isFetching;
  return {
    agents: listing.data?.list ?? null,
    failed,
    usage: listing.data?.usage ?? null,
    runs,
    wantRuns,
    catalog: catalogRead.data ?? (catalogRead.isError ? EMPTY_CATALOG : null),
    reload,
    refresh,
    put,
  };
}
