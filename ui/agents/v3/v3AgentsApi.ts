// The v3 agents page's own box calls: the agents themselves, proposals and templates, and the
// tables agents fill. Runs, approvals, tests and versions are the runs api's. The calls both
// designs make alike are the agents' own; this reads their answers into the v3 card.
import { apiFetch } from "../../shell/client";
import { createAgentsCalls, saveInDownloads, type SaveExport } from "../agentsCalls";
import { AgentsFetchError, agentsFetch, readAgentRecord, readNodeTypes, readTools } from "../api";
import type { AgentsFetch, AgentRecord } from "../api";
import { AGENTS_FETCH_ERRORS } from "../errors";
import type { Proposal as SharedProposal, ProposalQuestion } from "../records";
import { isObject, type AgentSpec } from "../spec";
import type { AgentCatalog } from "./recipe";

export type { AgentTable, AgentTemplate, ProposalQuestion, TableRows } from "../records";

export interface V3Agent extends AgentRecord {
  description: string;
  is_enabled: boolean;
  status: string;
  last_error: string;
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

export function readV3Agent(value: unknown): V3Agent {
  const record = readAgentRecord(value);
  return {
    ...record,
    description: text(record.description),
    is_enabled: record.is_enabled !== false,
    status: text(record.status),
    last_error: text(record.last_error),
  };
}

/** The proposal as the v3 wizard shows it: its spec, its name, its issues' texts and a question. */
export interface Proposal {
  spec: AgentSpec;
  name: string;
  issues: string[];
  question: ProposalQuestion | null;
}

const proposalCard = ({ spec, name, issues, question }: SharedProposal): Proposal => ({
  spec,
  name,
  issues: issues.map((issue) => issue.message).filter(Boolean),
  question,
});

export interface ProposeHints {
  tabla?: string;
  entregar_en?: string;
}

export interface V3AgentsApiOptions {
  request?: AgentsFetch;
  save?: SaveExport;
}

export function createV3AgentsApi({
  request = apiFetch,
  save = saveInDownloads,
}: V3AgentsApiOptions = {}) {
  const call = (path: string, init?: RequestInit) => agentsFetch(path, init, request);
  const shared = createAgentsCalls(call, {
    request,
    save,
    refusal: (message, status) => new AgentsFetchError(message, status),
    statusText: AGENTS_FETCH_ERRORS.fallback,
  });
  return {
    async agents(): Promise<V3Agent[]> {
      const answer = await shared.agents();
      const entries = Array.isArray(answer) ? answer : isObject(answer) ? list(answer.agents) : [];
      return entries.map(readV3Agent);
    },
    agent: async (id: string) => readV3Agent(await shared.agent(id)),
    update: async (id: string, body: Record<string, unknown>) =>
      readV3Agent(await shared.update(id, body)),
    create: async (body: Record<string, unknown>) => readV3Agent(await shared.create(body)),
    remove: shared.remove,
    async propose(description: string, hints: ProposeHints): Promise<Proposal> {
      const given = Object.fromEntries(Object.entries(hints).filter(([, v]) => v));
      const body: Record<string, unknown> = { description };
      if (Object.keys(given).length > 0) body.hints = given;
      return proposalCard(await shared.propose(body));
    },
    templates: shared.templates,
    async fromTemplate(template: string, params: Record<string, string>) {
      const answer = await shared.fromTemplate(template, params);
      const created = isObject(answer)
        ? list(answer.created_agents)
            .map((entry) => (isObject(entry) ? text(entry.id) : text(entry)))
            .filter(Boolean)
        : [];
      const agent = readV3Agent(isObject(answer) && isObject(answer.agent) ? answer.agent : answer);
      return { agent, created };
    },
    async catalog(): Promise<AgentCatalog> {
      const [types, tools] = await Promise.all([
        call("agents/node-types").then(readNodeTypes, () => []),
        call("agents/tools").then(readTools, () => ({})),
      ]);
      return { tipos: new Map(types.map((t) => [t.name, t])), tools };
    },
    tables: shared.tables,
    rows: (name: string, limit: number, offset: number) => shared.rows(name, { limit, offset }),
    exportTable: shared.exportTable,
    removeTable: shared.removeTable,
  };
}

export type V3AgentsApi = ReturnType<typeof createV3AgentsApi>;

/**
 * The text a toast shows for a failure: the box's own words, else the fixed text. A bare status
 * number is what the request says when the box gave no words, and tells the owner nothing.
 */
export const detalleOr = (error: unknown, fallback: string): string =>
  error instanceof AgentsFetchError && error.detalle && !/^\d+$/.test(error.detalle)
    ? error.detalle
    : fallback;
