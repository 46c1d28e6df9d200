// The agents page's data: the agents and the usage together, then the recent runs of the cards on
// screen, and the catalogue beside them. One agent can be read again or replaced as an action
// answers.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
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

export function useAgentsPage(api: V3AgentsApi, runsApi: RunsApi): AgentsPageData {
  const [agents, setAgents] = useState<V3Agent[] | null>(null);
  const [failed, setFailed] = useState(false);
  const [usage, setUsage] = useState<AllUsage | null>(null);
  const [runs, setRuns] = useState<Map<string, AgentRun[]>>(new Map());
  const [catalog, setCatalog] = useState<AgentCatalog | null>(null);
  const [round, setRound] = useState(0);
  const generation = useRef(0);
  const mounted = useRef(true);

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

  const reload = useCallback(() => {
    generation.current += 1;
    const mine = generation.current;
    const live = () => mounted.current && mine === generation.current;
    setFailed(false);
    void Promise.all([api.agents(), runsApi.allUsage().catch(() => null)]).then(
      ([list, read]) => {
        if (!live()) return;
        // The runs shown stay until the cards' new ones answer.
        queue.reset();
        setAgents(list);
        setUsage(read);
        setRound((n) => n + 1);
      },
      () => {
        if (live()) setFailed(true);
      },
    );
  }, [api, runsApi, queue]);

  useEffect(() => {
    mounted.current = true;
    reload();
    void api.catalog().then(
      (read) => mounted.current && setCatalog(read),
      () => mounted.current && setCatalog(EMPTY_CATALOG),
    );
    return () => {
      mounted.current = false;
    };
  }, [api, reload]);

  const put = useCallback((id: string, agent: V3Agent | null) => {
    setAgents((now) => {
      if (!now) return now;
      if (agent === null) return now.filter((a) => a.id !== id);
      return now.some((a) => a.id === id)
        ? now.map((a) => (a.id === id ? agent : a))
        : [...now, agent];
    });
  }, []);

  const refresh = useCallback(
    async (id: string) => {
      const [agent, list] = await Promise.all([api.agent(id).catch(() => null), runsOf(id)]);
      if (!mounted.current) return;
      if (agent) put(id, agent);
      setRuns((now) => new Map(now).set(id, list));
    },
    [api, put, runsOf],
  );

  return { agents, failed, usage, runs, wantRuns, catalog, reload, refresh, put };
}
