// The list's states and counters for thousands of agents. The runs of the cards drawn come in a few
// at a time while the list scrolls; each answer can only turn an active agent into one with an
// error, so what does not depend on runs is worked out once per list and only the agents with runs
// are looked at again.
import type { AgentRun } from "../runs/records";
import { agentState, type AgentState, type StateInputs } from "./texts";

export type StateCounts = Record<AgentState, number>;

/** The states as they stand without any runs read, and how many agents are in each. */
export interface BaseStates {
  states: ReadonlyMap<string, AgentState>;
  counts: StateCounts;
}

const NO_RUNS: readonly AgentRun[] = [];

export function baseStates(
  agents: readonly (StateInputs & { id: string })[],
  allPaused: boolean,
): BaseStates {
  const states = new Map<string, AgentState>();
  const counts: StateCounts = { on: 0, off: 0, paused: 0, err: 0 };
  for (const agent of agents) {
    const state = agentState(agent, allPaused, NO_RUNS);
    states.set(agent.id, state);
    counts[state] += 1;
  }
  return { states, counts };
}

/** The states once the runs read so far are counted in; runs of agents not listed count for none. */
export interface ListStates {
  stateOf(id: string): AgentState;
  counts: StateCounts;
}

export function withRuns(
  base: BaseStates,
  agentsById: ReadonlyMap<string, StateInputs>,
  allPaused: boolean,
  runs: ReadonlyMap<string, readonly AgentRun[]>,
): ListStates {
  const failed = new Set<string>();
  for (const [id, list] of runs) {
    const agent = agentsById.get(id);
    if (base.states.get(id) !== "on" || !agent) continue;
    if (agentState(agent, allPaused, list) === "err") failed.add(id);
  }
  const counts = {
    ...base.counts,
    on: base.counts.on - failed.size,
    err: base.counts.err + failed.size,
  };
  return {
    stateOf: (id) => (failed.has(id) ? "err" : (base.states.get(id) ?? "on")),
    counts,
  };
}
