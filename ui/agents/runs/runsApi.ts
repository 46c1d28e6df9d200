// The box calls of runs, approvals, tests, versions, suggestions, usage and the pause switches.
// Both designs use the same paths and bodies; each passes its own request function, so the
// classic screens read failures as `agentsRequest` does and the v3 pages as `agentsFetch` does.
import { apiFetch } from "../../shell/client";
import { downloadExport, saveInDownloads, type AgentsCall, type SaveExport } from "../agentsCalls";
import {
  AgentsApiError,
  agentsFetch,
  agentsRequest,
  readAgentRecord,
  type AgentsFetch,
} from "../api";
import { isObject, type AgentSpec } from "../spec";
import {
  readAllUsage,
  readMetrics,
  readRun,
  readRunList,
  readSuggestion,
  readTestRun,
  readTestsListing,
  readUsage,
  readVersions,
} from "./records";

export type { AgentsCall };

const agentPath = (id: string) => `agents/${encodeURIComponent(id)}`;
const runPath = (agentId: string, runId: string) =>
  `${agentPath(agentId)}/runs/${encodeURIComponent(runId)}`;
const post = (body: unknown): RequestInit => ({ method: "POST", body: JSON.stringify(body) });

export type ExportFormat = "json" | "md";

/** The default file name of an exported run: "run-" and the id's first 8 characters. */
export const exportName = (runId: string, format: ExportFormat, prefix = "run-"): string =>
  `${prefix}${runId.slice(0, 8)}.${format}`;

export interface RunsApiOptions {
  call: AgentsCall;
  /** The raw request, for the export's file. */
  request?: AgentsFetch;
  save?: SaveExport;
}

export function createRunsApi({
  call,
  request = apiFetch,
  save = saveInDownloads,
}: RunsApiOptions) {
  return {
    async runs(agentId: string, limit: number, offset = 0) {
      const query = new URLSearchParams({ limit: String(limit), offset: String(offset) });
      return readRunList(await call(`${agentPath(agentId)}/runs?${query}`));
    },
    run: async (agentId: string, runId: string) => readRun(await call(runPath(agentId, runId))),
    async waiting() {
      const query = new URLSearchParams({ status: "waiting_approval" });
      return readRunList(await call(`agents/runs?${query}`));
    },
    async cancelled(limit: number) {
      const query = new URLSearchParams({ status: "cancelled", limit: String(limit) });
      return readRunList(await call(`agents/runs?${query}`)).runs;
    },
    start: async (agentId: string, body: Record<string, unknown>) =>
      readRun(await call(`${agentPath(agentId)}/run`, post(body))),
    /** The classic answer: `by` stays "web"; the box takes the approver from the token. */
    approveClassic: async (agentId: string, runId: string, approved: boolean) =>
      readRun(await call(`${runPath(agentId, runId)}/approve`, post({ approved, by: "web" }))),
    approveV3: async (agentId: string, runId: string, body: Record<string, unknown>) =>
      readRun(await call(`${runPath(agentId, runId)}/approve`, post(body))),
    async feedback(agentId: string, runId: string, rating: "up" | "down", note: string | null) {
      const answer = await call(`${runPath(agentId, runId)}/feedback`, post({ rating, note }));
      const read = isObject(answer) ? answer : {};
      return {
        rating: read.rating === "up" || read.rating === "down" ? read.rating : rating,
        rating_note: typeof read.rating_note === "string" ? read.rating_note : (note ?? ""),
      };
    },
    /** Gives the spec version the new test landed in. */
    async toTest(agentId: string, runId: string, body: Record<string, unknown>) {
      const answer = await call(`${runPath(agentId, runId)}/to-test`, post(body));
      return isObject(answer) && typeof answer.spec_version === "number"
        ? answer.spec_version
        : null;
    },
    /** Saves the run's audit as a download; gives the saved name. Fails with the status. */
    exportRun: (agentId: string, runId: string, format: ExportFormat, defaultName: string) =>
      downloadExport(
        `${runPath(agentId, runId)}/export?${new URLSearchParams({ format })}`,
        defaultName,
        {
          request,
          save,
          refusal: (message, status) => new AgentsApiError(message, status),
          statusText: String,
        },
      ),
    tests: async (agentId: string) => readTestsListing(await call(`${agentPath(agentId)}/tests`)),
    runTests: async (agentId: string, names?: string[]) =>
      readTestRun(await call(`${agentPath(agentId)}/tests/run`, post(names ? { names } : {}))),
    versions: async (agentId: string) => readVersions(await call(`${agentPath(agentId)}/versions`)),
    saveSpec: async (agentId: string, spec: AgentSpec) =>
      readAgentRecord(
        await call(agentPath(agentId), { method: "PUT", body: JSON.stringify({ spec }) }),
      ),
    suggestPrompt: async (agentId: string, nodeId: string) =>
      readSuggestion(await call(`${agentPath(agentId)}/suggest-prompt`, post({ node_id: nodeId }))),
    async kill(agentId: string) {
      const answer = await call(`${agentPath(agentId)}/kill`, { method: "POST" });
      return isObject(answer) && typeof answer.runs_in_flight === "number"
        ? answer.runs_in_flight
        : 0;
    },
    pauseAll: async () => {
      await call("agents/pause-all", { method: "POST" });
    },
    resumeAll: async () => {
      await call("agents/resume-all", { method: "POST" });
    },
    usage: async (agentId: string) => readUsage(await call(`${agentPath(agentId)}/usage`)),
    allUsage: async () => readAllUsage(await call("agents/usage")),
    metrics: async (agentId: string) => readMetrics(await call(`${agentPath(agentId)}/metrics`)),
  };
}

export type RunsApi = ReturnType<typeof createRunsApi>;

/** The classic screens' calls. */
export const classicRunsApi = (request: AgentsFetch = apiFetch): RunsApi =>
  createRunsApi({ call: (path, init) => agentsRequest(path, init, request), request });

/** The v3 pages' calls. */
export const v3RunsApi = (request: AgentsFetch = apiFetch): RunsApi =>
  createRunsApi({ call: (path, init) => agentsFetch(path, init, request), request });
