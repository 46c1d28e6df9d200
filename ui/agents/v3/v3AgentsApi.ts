// The v3 agents page's own box calls: the agents themselves, proposals and templates, and the
// tables agents fill. Runs, approvals, tests and versions are the runs api's.
import { apiFetch, apiUrl } from "../../shell/client";
import { agentsFetch, AgentsFetchError, readAgentRecord, readNodeTypes, readTools } from "../api";
import type { AgentsFetch, AgentRecord } from "../api";
import { isObject, readSpec, type AgentSpec, type JsonObject } from "../spec";
import type { AgentCatalog } from "./recipe";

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

export interface ProposalQuestion {
  text: string;
  yes: string;
  no: string;
}

export interface Proposal {
  spec: AgentSpec;
  name: string;
  issues: string[];
  question: ProposalQuestion | null;
}

function readQuestion(value: unknown): ProposalQuestion | null {
  if (typeof value === "string" && value.trim() !== "") return { text: value, yes: "Sí", no: "No" };
  if (!isObject(value)) return null;
  const said = text(value.text) || text(value.question);
  if (said === "") return null;
  return { text: said, yes: text(value.yes) || "Sí", no: text(value.no) || "No" };
}

const issueText = (value: unknown): string =>
  typeof value === "string" ? value : isObject(value) ? text(value.message) || text(value.msg) : "";

export function readProposal(value: unknown): Proposal {
  const answer = isObject(value) ? value : {};
  const proposal = isObject(answer.proposal) ? answer.proposal : {};
  const spec = readSpec(isObject(answer.spec) ? answer.spec : { graph: [] });
  return {
    spec,
    name: text(answer.name) || text(proposal.name) || text(spec.metadata.name),
    issues: list(answer.issues).map(issueText).filter(Boolean),
    question: readQuestion(answer.question ?? proposal.question),
  };
}

export interface TemplateParam {
  name: string;
  label: string;
  type: string;
  required: boolean;
  default: string;
  choices: string[];
}

export interface AgentTemplate {
  id: string;
  name: string;
  description: string;
  params: TemplateParam[];
}

export function readTemplates(value: unknown): AgentTemplate[] {
  const entries = Array.isArray(value) ? value : isObject(value) ? list(value.templates) : [];
  return entries.filter(isObject).map((entry) => ({
    id: text(entry.id),
    name: text(entry.name),
    description: text(entry.description),
    params: list(entry.params)
      .filter(isObject)
      .map((param) => ({
        name: text(param.name),
        label: text(param.label) || text(param.name),
        type: text(param.type),
        required: param.required === true,
        default: param.default === undefined || param.default === null ? "" : String(param.default),
        choices: list(param.choices).map((c) => String(c)),
      })),
  }));
}

export interface AgentTable {
  name: string;
  row_count: number;
  columns: string[];
}

export function readTables(value: unknown): AgentTable[] {
  const entries = Array.isArray(value) ? value : isObject(value) ? list(value.tables) : [];
  return entries.filter(isObject).map((entry) => ({
    name: text(entry.name),
    row_count: typeof entry.row_count === "number" ? entry.row_count : 0,
    columns: list(entry.columns).map((c) => (isObject(c) ? text(c.name) : text(c))),
  }));
}

export interface TableRows {
  columns: string[];
  rows: JsonObject[];
  total: number;
}

export function readRows(value: unknown): TableRows {
  const answer = isObject(value) ? value : {};
  const rows = list(answer.rows).filter(isObject);
  return {
    columns: list(answer.columns).map((c) => (isObject(c) ? text(c.name) : text(c))),
    rows,
    total: typeof answer.total === "number" ? answer.total : rows.length,
  };
}

export interface ProposeHints {
  tabla?: string;
  entregar_en?: string;
}

const agentPath = (id: string) => `agents/${encodeURIComponent(id)}`;
const tablePath = (name: string) => `tables/${encodeURIComponent(name)}`;
const json = (method: string, body: unknown): RequestInit => ({
  method,
  body: JSON.stringify(body),
});

// The files area loads only when a table is first exported.
const saveWithFiles = async (response: Response, defaultName: string) =>
  (await import("../../files")).saveResponseBlob(response, defaultName);

export interface V3AgentsApiOptions {
  request?: AgentsFetch;
  save?: (response: Response, defaultName: string) => Promise<string>;
}

export function createV3AgentsApi({
  request = apiFetch,
  save = saveWithFiles,
}: V3AgentsApiOptions = {}) {
  const call = (path: string, init?: RequestInit) => agentsFetch(path, init, request);
  return {
    async agents(): Promise<V3Agent[]> {
      const answer = await call("agents/");
      const entries = Array.isArray(answer) ? answer : isObject(answer) ? list(answer.agents) : [];
      return entries.map(readV3Agent);
    },
    agent: async (id: string) => readV3Agent(await call(agentPath(id))),
    update: async (id: string, body: Record<string, unknown>) =>
      readV3Agent(await call(agentPath(id), json("PUT", body))),
    create: async (body: Record<string, unknown>) =>
      readV3Agent(await call("agents/", json("POST", body))),
    remove: async (id: string) => {
      await call(agentPath(id), { method: "DELETE" });
    },
    async propose(description: string, hints: ProposeHints): Promise<Proposal> {
      const given = Object.fromEntries(Object.entries(hints).filter(([, v]) => v));
      const body: Record<string, unknown> = { description };
      if (Object.keys(given).length > 0) body.hints = given;
      return readProposal(await call("agents/propose", json("POST", body)));
    },
    templates: async () => readTemplates(await call("agents/templates")),
    async fromTemplate(template: string, params: Record<string, string>) {
      const answer = await call(
        "agents/from-template",
        json("POST", { template, params, is_enabled: false }),
      );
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
    tables: async () => readTables(await call("tables/")),
    async rows(name: string, limit: number, offset: number) {
      const query = new URLSearchParams({ limit: String(limit), offset: String(offset) });
      return readRows(await call(`${tablePath(name)}/rows?${query}`));
    },
    async exportTable(name: string, format: "csv" | "xlsx"): Promise<string> {
      const query = new URLSearchParams({ format });
      let response: Response;
      try {
        response = await request(apiUrl(`${tablePath(name)}/export?${query}`));
      } catch {
        throw new AgentsFetchError("sin respuesta", 0);
      }
      if (!response.ok) throw new AgentsFetchError(String(response.status), response.status);
      return save(response, `${name}.${format}`);
    },
    removeTable: async (name: string) => {
      await call(tablePath(name), { method: "DELETE" });
    },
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
