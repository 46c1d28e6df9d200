// The agents' box calls: one JSON request function with typed failures, and the readers of the
// catalogues, agent records and runs the editor uses.
import { apiFetch, boxExchange, type Fetcher } from "../shell/client";
import { UNREACHABLE_TEXT, UNREADABLE_TEXT } from "../shell/v3kit";
import {
  AGENTS_FETCH_ERRORS,
  AGENTS_REQUEST_ERRORS,
  readIssues,
  replyError,
  type ReplyErrorOptions,
  type ReplyIssue,
} from "./errors";
import type { NodeType, SourceType, ToolInfo } from "./kinds";
import { isObject, readSpec, type AgentSpec, type JsonObject } from "./spec";

/** A refused agents request; `status` is 0 when no answer came. */
export class AgentsApiError extends Error {
  readonly status: number;
  readonly issues: ReplyIssue[];
  constructor(message: string, status: number, issues: ReplyIssue[] = []) {
    super(message);
    this.name = "AgentsApiError";
    this.status = status;
    this.issues = issues;
  }
}

/** A refused request of the v3 pages: `detalle` is the text their toasts show. */
export class AgentsFetchError extends AgentsApiError {
  readonly detalle: string;
  constructor(message: string, status: number, issues: ReplyIssue[] = []) {
    super(message, status, issues);
    this.name = "AgentsFetchError";
    this.detalle = message;
  }
}

export type AgentsFetch = Fetcher;

type Refusal = (message: string, status: number, issues?: ReplyIssue[]) => AgentsApiError;

async function requestJson(
  path: string,
  init: RequestInit,
  request: AgentsFetch,
  errors: ReplyErrorOptions,
  refusal: Refusal,
): Promise<unknown> {
  const reply = await boxExchange(path, {
    init,
    headers: { "Content-Type": "application/json" },
    request,
  });
  if (reply.ok) return reply.value === null ? undefined : reply.value;
  if (reply.kind === "refused") {
    const { message, issues } = replyError(reply.body, reply.status, errors);
    throw refusal(message, reply.status, issues);
  }
  if (reply.kind === "unreadable") throw refusal(UNREADABLE_TEXT, reply.status);
  // fetch rejects only when no answer came at all; its own text is English and says nothing.
  throw refusal(UNREACHABLE_TEXT, 0);
}

type AgentsRequest = (path: string, init?: RequestInit, request?: AgentsFetch) => Promise<unknown>;

const requestIn =
  (errors: ReplyErrorOptions, refusal: Refusal): AgentsRequest =>
  (path, init = {}, request = apiFetch) =>
    requestJson(path, init, request, errors, refusal);

/**
 * Sends one request below the API root with "Content-Type: application/json" added to the given
 * headers; gives nothing for 204, else the parsed JSON.
 */
export const agentsRequest = requestIn(
  AGENTS_REQUEST_ERRORS,
  (message, status, issues) => new AgentsApiError(message, status, issues),
);

/** The v3 pages' form of `agentsRequest`: the same call, their own failure text. */
export const agentsFetch = requestIn(
  AGENTS_FETCH_ERRORS,
  (message, status, issues) => new AgentsFetchError(message, status, issues),
);

const strings = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];
const textOf = (value: unknown): string => (typeof value === "string" ? value : "");

/** Reads the step catalogue; an entry with missing lists counts as empty lists. */
export function readNodeTypes(value: unknown): NodeType[] {
  const list = Array.isArray(value)
    ? value
    : isObject(value) && Array.isArray(value.node_types)
      ? value.node_types
      : [];
  return list.filter(isObject).flatMap((entry): NodeType[] => {
    if (typeof entry.name !== "string" || entry.name === "") return [];
    return [
      {
        name: entry.name,
        kind: textOf(entry.kind),
        description: textOf(entry.description),
        required_inputs: strings(entry.required_inputs),
        allowed_inputs: Array.isArray(entry.allowed_inputs) ? strings(entry.allowed_inputs) : null,
        required_config: strings(entry.required_config),
        outputs: strings(entry.outputs),
        open_outputs: entry.open_outputs === true,
        public: entry.public === true,
        effect: entry.effect === true,
        writes: entry.writes === true,
      },
    ];
  });
}

export function readSourceTypes(value: unknown): SourceType[] {
  const list = Array.isArray(value)
    ? value
    : isObject(value) && Array.isArray(value.source_types)
      ? value.source_types
      : [];
  return list.filter(isObject).flatMap((entry): SourceType[] =>
    typeof entry.name === "string" && entry.name !== ""
      ? [
          {
            name: entry.name,
            description: textOf(entry.description),
            required_config: strings(entry.required_config),
          },
        ]
      : [],
  );
}

export function readTools(value: unknown): Record<string, ToolInfo> {
  if (!isObject(value)) return {};
  return Object.fromEntries(
    Object.entries(value)
      .filter(([, entry]) => isObject(entry))
      .map(([name, entry]) => {
        const info = entry as JsonObject;
        return [
          name,
          {
            label: textOf(info.label),
            description: textOf(info.description),
            icon: textOf(info.icon),
          },
        ];
      }),
  );
}

/** The parts of an agent record the editor uses; the rest is kept for the screen. */
export interface AgentRecord {
  id: string;
  name: string;
  updated_at: string;
  spec: AgentSpec | null;
  [key: string]: unknown;
}

export function readAgentRecord(value: unknown): AgentRecord {
  const record = isObject(value) ? value : {};
  return {
    ...record,
    id: String(record.id ?? ""),
    name: textOf(record.name),
    updated_at: String(record.updated_at ?? ""),
    spec: isObject(record.spec) ? readSpec(record.spec) : null,
  };
}

export interface AgentRunResult {
  status: string;
  output: string;
  raw: JsonObject;
}

export function readRunResult(value: unknown): AgentRunResult {
  const record = isObject(value) ? value : {};
  const output = record.output ?? record.output_text;
  return {
    status: textOf(record.status),
    output:
      typeof output === "string"
        ? output
        : output === undefined
          ? ""
          : JSON.stringify(output, null, 2),
    raw: record,
  };
}

const agentPath = (id: string) => `agents/${encodeURIComponent(id)}`;

/** The spec calls of the editor; each takes the request function for tests. */
export function createSpecApi(request: AgentsFetch = apiFetch) {
  const call = (path: string, init?: RequestInit) => agentsRequest(path, init, request);
  return {
    nodeTypes: async () => readNodeTypes(await call("agents/node-types")),
    sourceTypes: async () => readSourceTypes(await call("agents/source-types")),
    tools: async () => readTools(await call("agents/tools")),
    agent: async (id: string) => readAgentRecord(await call(agentPath(id))),
    async validate(spec: AgentSpec): Promise<ReplyIssue[]> {
      const reply = await call("agents/validate-spec", {
        method: "POST",
        body: JSON.stringify({ spec }),
      });
      return isObject(reply) ? readIssues(reply.warnings) : [];
    },
    save: async (id: string, spec: AgentSpec) =>
      readAgentRecord(await call(agentPath(id), { method: "PUT", body: JSON.stringify({ spec }) })),
    run: async (id: string, body: JsonObject) =>
      readRunResult(
        await call(`${agentPath(id)}/run`, { method: "POST", body: JSON.stringify(body) }),
      ),
  };
}

export type SpecApi = ReturnType<typeof createSpecApi>;
