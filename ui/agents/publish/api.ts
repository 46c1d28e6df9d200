// The box calls of publication, keys, visitor conversations, the webhook, MCP connectors and the
// agents' secrets. Both designs use the same paths; the classic tabs go through `agentsRequest`, the
// v3 tabs through `agentsFetch`. A 404 on the publication or the webhook means there is none.
import { apiFetch } from "../../shell/client";
import { queryClient } from "../../shell/kit";
import {
  AgentsApiError,
  agentsFetch,
  agentsRequest,
  readAgentRecord,
  type AgentsFetch,
} from "../api";
import {
  readConnector,
  readConnectors,
  readMcpTest,
  readNewKey,
  readPublication,
  readSecrets,
  readSecretSaved,
  readSessions,
  readWebhook,
  type AgentPublication,
  type AgentWebhook,
  type ToolPolicy,
} from "./records";
import type { PublicationFields } from "./rules";

export type AgentsCall = (path: string, init?: RequestInit) => Promise<unknown>;

const agentPath = (id: string) => `agents/${encodeURIComponent(id)}`;
const json = (method: string, body: unknown): RequestInit => ({
  method,
  body: JSON.stringify(body),
});

async function noneOn404<T>(load: () => Promise<T>): Promise<T | null> {
  try {
    return await load();
  } catch (failure) {
    if (failure instanceof AgentsApiError && failure.status === 404) return null;
    throw failure;
  }
}

export function createPublicationApi(call: AgentsCall) {
  return {
    /** The agent again, after a change of its trigger. */
    agent: async (agentId: string) => readAgentRecord(await call(agentPath(agentId))),
    publication: (agentId: string): Promise<AgentPublication | null> =>
      noneOn404(async () => readPublication(await call(`${agentPath(agentId)}/publication`))),
    publish: async (agentId: string, fields: PublicationFields) =>
      readPublication(await call(`${agentPath(agentId)}/publish`, json("POST", fields))),
    update: async (agentId: string, fields: PublicationFields | { is_active: boolean }) =>
      readPublication(await call(`${agentPath(agentId)}/publication`, json("PUT", fields))),
    unpublish: async (agentId: string) => {
      await call(`${agentPath(agentId)}/publication`, { method: "DELETE" });
    },
    createKey: async (agentId: string, name: string) =>
      readNewKey(await call(`${agentPath(agentId)}/publication/keys`, json("POST", { name }))),
    revokeKey: async (agentId: string, keyId: string) => {
      await call(`${agentPath(agentId)}/publication/keys/${encodeURIComponent(keyId)}`, {
        method: "DELETE",
      });
    },
    sessions: async (agentId: string) =>
      readSessions(await call(`${agentPath(agentId)}/publication/sessions?limit=20`)),

    webhook: (agentId: string): Promise<AgentWebhook | null> =>
      noneOn404(async () => readWebhook(await call(`${agentPath(agentId)}/webhook`))),
    /** Creates the webhook, or rotates its secret; the answer holds the secret once. */
    createWebhook: async (agentId: string) =>
      readWebhook(await call(`${agentPath(agentId)}/webhook`, { method: "POST" })),
    removeWebhook: async (agentId: string) => {
      await call(`${agentPath(agentId)}/webhook`, { method: "DELETE" });
    },

    connectors: async () => readConnectors(await call("agents/mcp")),
    testConnector: async (url: string, authHeader: string | null | undefined) =>
      readMcpTest(
        await call(
          "agents/mcp/test",
          json("POST", authHeader === undefined ? { url } : { url, auth_header: authHeader }),
        ),
      ),
    addConnector: async (name: string, url: string, authHeader: string | null) =>
      readConnector(await call("agents/mcp", json("POST", { name, url, auth_header: authHeader }))),
    setEnabled: async (id: string, enabled: boolean) =>
      readConnector(await call(`agents/mcp/${encodeURIComponent(id)}`, json("PUT", { enabled }))),
    setPolicy: async (id: string, toolPolicy: Record<string, ToolPolicy>) =>
      readConnector(
        await call(
          `agents/mcp/${encodeURIComponent(id)}`,
          json("PUT", { tool_policy: toolPolicy }),
        ),
      ),
    sync: async (id: string) =>
      readConnector(await call(`agents/mcp/${encodeURIComponent(id)}/sync`, { method: "POST" })),
    removeConnector: async (id: string) => {
      await call(`agents/mcp/${encodeURIComponent(id)}`, { method: "DELETE" });
    },

    secrets: async () => readSecrets(await call("agents/secrets")),
    saveSecret: async (name: string, kind: string, value: string) =>
      readSecretSaved(await call("agents/secrets", json("POST", { name, kind, value })), name),
    removeSecret: async (name: string) => {
      await call(`agents/secrets/${encodeURIComponent(name)}`, { method: "DELETE" });
    },
  };
}

export type PublicationApi = ReturnType<typeof createPublicationApi>;

/** The classic tabs' calls. */
export const classicPublicationApi = (request: AgentsFetch = apiFetch): PublicationApi =>
  createPublicationApi((path, init) => agentsRequest(path, init, request));

/** The v3 tabs' calls. */
export const v3PublicationApi = (request: AgentsFetch = apiFetch): PublicationApi =>
  createPublicationApi((path, init) => agentsFetch(path, init, request));

/** Connector tools are steps: after a change, the editor's step catalogue is read again. */
export const refreshStepCatalogue = () =>
  queryClient.invalidateQueries({ queryKey: ["agents", "node-types"] });
