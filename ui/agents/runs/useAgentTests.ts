// An agent's tests with the latest outcome of each, as both designs' tests tabs show them: the
// outcomes read with the list, then those of the runs made here on top.
import { useCallback, useMemo, useState } from "react";
import { useBoxQuery } from "../../shell/kit";
import type { SpecTest, TestResult } from "./records";
import { latestResults } from "./rules";
import type { RunsApi } from "./runsApi";

export interface AgentTests {
  /** The tests, undefined while they are read or when the read failed. */
  tests: SpecTest[] | undefined;
  /** The failed read, as it was thrown. */
  error: Error | null;
  results: Map<string, TestResult>;
  /** Keeps the outcomes of a run made here over those read. */
  record(results: readonly TestResult[]): void;
}

export function useAgentTests(agentId: string, api: RunsApi): AgentTests {
  const read = useBoxQuery({
    key: ["agents", "tests", agentId],
    source: api,
    read: () => api.tests(agentId),
  });
  const [ran, setRan] = useState<ReadonlyMap<string, TestResult>>(new Map());
  const listing = read.data;
  const results = useMemo(
    () => new Map([...latestResults(listing?.runs ?? []), ...ran]),
    [listing, ran],
  );
  const record = useCallback((outcomes: readonly TestResult[]) => {
    setRan((shown) => {
      const next = new Map(shown);
      for (const result of outcomes) next.set(result.name, result);
      return next;
    });
  }, []);
  return { tests: listing?.tests, error: read.error, results, record };
}
