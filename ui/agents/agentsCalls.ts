// The agents' box calls that both designs make alike: the agents themselves, templates, proposals
// and tables. Each design hands in its JSON call (`agentsRequest` or `agentsFetch`), so failures
// reach it in its own words, and reads an agent's card itself from the answers given back here.
import { apiFetch, apiUrl } from "../shell/client";
import { AgentsApiError, type AgentsFetch } from "./api";
import { readProposal, readRows, readTables, readTemplates } from "./records";

/** A design's JSON call to the box: the parsed answer, or its failure thrown in its words. */
export type AgentsCall = (path: string, init?: RequestInit) => Promise<unknown>;

/** Saves a downloaded answer; gives the name it was saved under. */
export type SaveExport = (response: Response, defaultName: string) => Promise<string>;

// The files area (and its screens) loads only when something is first exported.
export const saveInDownloads: SaveExport = async (response, defaultName) =>
  (await import("../files")).saveResponseBlob(response, defaultName);

export interface ExportDownload {
  request?: AgentsFetch;
  save?: SaveExport;
  /** The refusal of an export the box would not give, by its status; no answer is status 0. */
  refusal(message: string, status: number): AgentsApiError;
  statusText(status: number): string;
}

/** Fetches an export (a file, not JSON) and saves it; gives the saved name. */
export async function downloadExport(
  path: string,
  defaultName: string,
  { request = apiFetch, save = saveInDownloads, refusal, statusText }: ExportDownload,
): Promise<string> {
  let response: Response;
  try {
    response = await request(apiUrl(path));
  } catch {
    throw refusal("sin respuesta", 0);
  }
  if (!response.ok) throw refusal(statusText(response.status), response.status);
  return save(response, defaultName);
}

const agentPath = (id: string) => `agents/${encodeURIComponent(id)}`;
const tablePath = (name: string) => `tables/${encodeURIComponent(name)}`;
const json = (method: string, body: unknown): RequestInit => ({
  method,
  body: JSON.stringify(body),
});

export interface RowsPage {
  limit: number;
  offset: number;
  orderBy?: string | null;
}

export type TableFormat = "csv" | "xlsx";

export function createAgentsCalls(call: AgentsCall, exports: ExportDownload) {
  return {
    /** The raw agent list, a bare list or under `agents`. */
    agents: () => call("agents/"),
    agent: (id: string) => call(agentPath(id)),
    create: (body: Record<string, unknown>) => call("agents/", json("POST", body)),
    update: (id: string, body: Record<string, unknown>) => call(agentPath(id), json("PUT", body)),
    remove: async (id: string) => {
      await call(agentPath(id), { method: "DELETE" });
    },
    templates: async () => readTemplates(await call("agents/templates")),
    /** Made paused; the raw answer, for the design's card reader. */
    fromTemplate: (template: string, params: Record<string, string>) =>
      call("agents/from-template", json("POST", { template, params, is_enabled: false })),
    propose: async (body: Record<string, unknown>) =>
      readProposal(await call("agents/propose", json("POST", body))),
    tables: async () => readTables(await call("tables/")),
    async rows(name: string, { limit, offset, orderBy }: RowsPage) {
      const query = new URLSearchParams({ limit: String(limit), offset: String(offset) });
      if (orderBy) query.set("order_by", orderBy);
      return readRows(await call(`${tablePath(name)}/rows?${query}`));
    },
    removeTable: async (name: string) => {
      await call(tablePath(name), { method: "DELETE" });
    },
    exportTable: (name: string, format: TableFormat) =>
      downloadExport(
        `${tablePath(name)}/export?${new URLSearchParams({ format })}`,
        `${name}.${format}`,
        exports,
      ),
  };
}
