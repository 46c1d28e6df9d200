// The classic agents tab's box calls. The list reads its failure itself, as the tab shows it;
// every other call goes through `agentsRequest`, so refusals arrive as `AgentsApiError`s with the
// box's issues. The calls both designs make alike are the agents' own; this reads their answers
// into the classic card.
import { apiFetch, boxExchange } from "../../shell/client";
import { UNREADABLE_TEXT } from "../../shell/v3kit";
import {
  createAgentsCalls,
  saveInDownloads,
  type SaveExport,
  type TableFormat,
} from "../agentsCalls";
import { AgentsApiError, agentsRequest, readRunResult, readTools, type AgentsFetch } from "../api";
import { AGENTS_REQUEST_ERRORS } from "../errors";
import { isObject, type AgentSpec, type JsonObject } from "../spec";
import { readAgentList, readBots, readClassicAgent, readModelInfo, readModels } from "./records";
import { ROWS_PAGE } from "./rules";

export const LIST_ERROR = "Error al cargar agentes";

const agentPath = (id: string) => `agents/${encodeURIComponent(id)}`;
const post = (body: unknown): RequestInit => ({ method: "POST", body: JSON.stringify(body) });

export type { TableFormat };

export interface ClassicAgentsApiOptions {
  request?: AgentsFetch;
  save?: SaveExport;
}

export function createClassicAgentsApi({
  request = apiFetch,
  save = saveInDownloads,
}: ClassicAgentsApiOptions = {}) {
  const call = (path: string, init?: RequestInit) => agentsRequest(path, init, request);
  const shared = createAgentsCalls(call, {
    request,
    save,
    refusal: (message, status) => new AgentsApiError(message, status),
    statusText: AGENTS_REQUEST_ERRORS.fallback,
  });
  return {
    /** The agents; a failure is thrown as an Error carrying the text the tab shows. */
    async list() {
      const reply = await boxExchange("agents/", { request });
      if (reply.ok) return readAgentList(reply.value);
      if (reply.kind === "refused") {
        const said = isObject(reply.body) ? reply.body.detail : undefined;
        throw new Error(typeof said === "string" && said !== "" ? said : `HTTP ${reply.status}`);
      }
      throw new Error(reply.kind === "unreadable" ? UNREADABLE_TEXT : LIST_ERROR);
    },
    create: async (body: JsonObject) => readClassicAgent(await shared.create(body)),
    createSpec: async (name: string, spec: AgentSpec) =>
      readClassicAgent(await shared.create({ name, spec, is_enabled: false })),
    update: async (id: string, body: JsonObject) => readClassicAgent(await shared.update(id, body)),
    remove: shared.remove,
    get: async (id: string) => readClassicAgent(await shared.agent(id)),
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
    templates: shared.templates,
    fromTemplate: async (template: string, params: Record<string, string>) =>
      readClassicAgent(await shared.fromTemplate(template, params)),
    propose: (description: string, hints: JsonObject | null) =>
      shared.propose({ description, hints }),
    tables: shared.tables,
    rows: (name: string, offset: number, orderBy: string | null) =>
      shared.rows(name, { limit: ROWS_PAGE, offset, orderBy }),
    deleteTable: shared.removeTable,
    /** Saves the export in the downloads; gives the saved name. */
    exportTable: shared.exportTable,
  };
}

export type ClassicAgentsApi = ReturnType<typeof createClassicAgentsApi>;
