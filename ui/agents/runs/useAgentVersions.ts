// An agent's saved versions as both designs' versions tabs read them: again after a restore made
// here (`readAgain`) or a save made elsewhere (a new `revision`), the list shown staying meanwhile.
import { useCallback, useState } from "react";
import { useBoxQuery } from "../../shell/kit";
import type { SpecVersion } from "./records";
import type { RunsApi } from "./runsApi";

const NONE: SpecVersion[] = [];

export interface AgentVersions {
  /** The list shown: the last one read, empty before any. */
  versions: SpecVersion[];
  /** The list just read, undefined while a read is on its way; each read gives a new one. */
  listed: SpecVersion[] | undefined;
  error: Error | null;
  readAgain(): void;
}

export function useAgentVersions(agentId: string, api: RunsApi, revision?: string): AgentVersions {
  // A restore also changes the revision: both land in one render, so the list is read once.
  const [round, setRound] = useState(0);
  const read = useBoxQuery({
    key: ["agents", "versions", agentId, revision ?? null, round],
    source: api,
    keepPrevious: true,
    read: () => api.versions(agentId),
  });
  const versions = read.data ?? NONE;
  const listed = read.isPlaceholderData ? undefined : read.data;
  const readAgain = useCallback(() => setRound((n) => n + 1), []);
  return { versions, listed, error: read.error, readAgain };
}
