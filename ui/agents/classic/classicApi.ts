// The classic agents tab's box calls. The list reads its failure itself, as the tab shows it;
// every other call goes through `agentsRequest`, so refusals arrive as `AgentsApiError`s with the
// box's issues. Names of agents and tables are encoded into their paths.
import { apiFetch, apiUrl } from "../../shell/client";
import { AgentsApiError, agentsRequest, readRunResult, readTools, type AgentsFetch } from "../api";
import { isObject, type AgentSpec, type JsonObject } from "../spec";
import {
  readAgentList,
  readBots,
  readClassicAgent,
  readModelInfo,
  readModels,
  readProposal,
  readRows,
  readTables,
  readTemplates,
} from "./records";
import { ROWS_PAGE } from "./rules";

export const LIST_ERROR = "Error al cargar agentes";

const agentPath = (id: string) => `agents/${encodeURIComponent(id)}`;
const tablePath = (name: string) => `tables/${encodeURIComponent(name)}`;
const post = (body: unknown): RequestInit => ({ method: "POST", body: JSON.stringify(body) });
const put = (body: unknown): RequestInit => ({ method: "PUT", body: JSON.stringify(body) });

export type TableFormat = "csv" | "xlsx";

export interface ClassicAgentsApiOptions {
  request?: AgentsFetch;
  save?: (response: Response, defaultName: string) => Promise<string>;
}

// The files area loads only when a table is first exported.
const saveInDownloads = async (response: Response, defaultName: string) =>
  (await import("../../files")).saveResponseBlob(response, defaultName);

async function listMessage(response: Response): Promise<string> {
  const body: unknown = await response.json().catch(() => null);
  const said = isObject(body) ? body.detail : undefined;
  if (typeof said === "string" && said !== "") return said;
  return `HTTP ${response.status}`;
}

export function createClassicAgentsApi({
  request = apiFetch,
  save = saveInDownloads,
}: ClassicAgentsApiOptions = {}) {
  const call = (path: string, init?: RequestInit) => agentsRequest(path, init, request);
  return {
    /** The agents; a refusal is thrown as an Error carrying the text the tab shows. */
    async list() {
      let response: Response;
      try {
        response = await request(apiUrl("agents/"));
      } catch {
        throw new Error(LIST_ERROR);
      }
      if (!response.ok) throw new Error(await listMessage(response));
      return readAgentList(await response.json().catch(() => []));
    },
    create: async (body: JsonObject) => readClassicAgent(await call("agents/", post(body))),
    createSpec: async (name: string, spec: AgentSpec) =>
      readClassicAgent(await call("agents/", post({ name, spec, is_enabled: false }))),
    update: async (id: string, body: JsonObject) =>
      readClassicAgent(await call(agentPath(id), put(body))),
    remove: async (id: string) => {
      await call(agentPath(id), { method: "DELETE" });
    },
    get: async (id: string) => readClassicAgent(await call(agentPath(id))),
    run: async (id: string, body: JsonObject) =>
      readRunResult(await call(`${agentPath(id)}/run`, post(body))),
    tools: async () => readTools(await call("agents/tools")),
    models: async () => readModels(await call("system/models")),
    modelInfo: async (model: string) =>
      readModelInfo(await call(`system/model-info?${new URLSearchParams({ model })}`)),
    bots: async () => readBots(await call("bots/telegram")),
    async testTemperature(temperature: number, model: string): Promise<string[]> {
      const answer = await call(
        "agents/test-temperature",
        post({ temperature, model: model === "default" ? "" : model }),
      );
      const list = isObject(answer) ? answer.responses : undefined;
      return Array.isArray(list) ? list.map((r) => (typeof r === "string" ? r : String(r))) : [];
    },
    async improvePrompt(body: {
      name: string;
      description: string;
      trigger_type: string;
      rough_prompt: string;
    }): Promise<string> {
      const answer = await call("agents/improve-prompt", post(body));
      return isObject(answer) && typeof answer.prompt === "string" ? answer.prompt : "";
    },
    templates: async () => readTemplates(await call("agents/templates")),
    fromTemplate: async (template: string, params: Record<string, string>) =>
      readClassicAgent(
        await call("agents/from-template", post({ template, params, is_enabled: false })),
      ),
    propose: async (description: string, hints: JsonObject | null) =>
      readProposal(await call("agents/propose", post({ description, hints }))),
    tables: async () => readTables(await call("tables/")),
    async rows(name: string, offset: number, orderBy: string | null) {
      const query = new URLSearchParams({ limit: String(ROWS_PAGE), offset: String(offset) });
      if (orderBy) query.set("order_by", orderBy);
      return readRows(await call(`${tablePath(name)}/rows?${query}`));
    },
    deleteTable: async (name: string) => {
      await call(tablePath(name), { method: "DELETE" });
    },
    /** Saves the export in the downloads; gives the saved name. */
    async exportTable(name: string, format: TableFormat): Promise<string> {
      const query = new URLSearchParams({ format });
      let response: Response;
      try {
        response = await request(apiUrl(`${tablePath(name)}/export?${query}`));
      } catch {
        throw new AgentsApiError("sin respuesta", 0);
      }
      if (!response.ok) throw new AgentsApiError(`HTTP ${response.status}`, response.status);
      return save(response, `${name}.${format}`);
    },
  };
}

export type ClassicAgentsApi = ReturnType<typeof createClassicAgentsApi>;
