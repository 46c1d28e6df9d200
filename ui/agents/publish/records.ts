// The records of an agent's publication, webhook, MCP connectors and secrets, read from the box's
// answers. Missing lists read as empty and missing numbers as zero, so a partial answer still shows.
import { isObject, type JsonObject } from "../spec";

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const optionalText = (value: unknown): string | null =>
  typeof value === "string" && value !== "" ? value : null;
const num = (value: unknown): number => (typeof value === "number" && isFinite(value) ? value : 0);
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const strings = (value: unknown): string[] =>
  list(value).filter((v): v is string => typeof v === "string");

export interface PublicationKey {
  id: string;
  name: string;
  key_prefix: string;
  last_used_at: string | null;
  revoked_at: string | null;
}

export interface PublicationUsage {
  messages_today: number;
  sessions_active_24h: number;
  sessions_total: number;
}

export interface AgentPublication {
  slug: string;
  is_active: boolean;
  chat_path: string;
  widget_path: string;
  allowed_origins: string[];
  allowed_tools: string[];
  rate_per_minute: number;
  daily_max_messages: number;
  usage: PublicationUsage;
  keys: PublicationKey[];
  /** Absent when the box leaves the choice to the step catalogue. */
  publishable_tools: string[] | null;
}

export function readPublication(value: unknown): AgentPublication {
  const p = isObject(value) ? value : {};
  const usage = isObject(p.usage) ? p.usage : {};
  return {
    slug: text(p.slug),
    is_active: p.is_active === true,
    chat_path: text(p.chat_path),
    widget_path: text(p.widget_path),
    allowed_origins: strings(p.allowed_origins),
    allowed_tools: strings(p.allowed_tools),
    rate_per_minute: num(p.rate_per_minute),
    daily_max_messages: num(p.daily_max_messages),
    usage: {
      messages_today: num(usage.messages_today),
      sessions_active_24h: num(usage.sessions_active_24h),
      sessions_total: num(usage.sessions_total),
    },
    keys: list(p.keys)
      .filter(isObject)
      .map((k) => ({
        id: String(k.id ?? ""),
        name: text(k.name),
        key_prefix: text(k.key_prefix),
        last_used_at: optionalText(k.last_used_at),
        revoked_at: optionalText(k.revoked_at),
      })),
    publishable_tools: Array.isArray(p.publishable_tools) ? strings(p.publishable_tools) : null,
  };
}

/** A key as the create answer gives it: the whole key, once. */
export interface NewKey {
  key: string;
  notice: string;
}

export const readNewKey = (value: unknown): NewKey => {
  const k = isObject(value) ? value : {};
  return { key: text(k.key), notice: text(k.notice) };
};

export interface VisitorMessage {
  role: string;
  content: string;
}

export interface VisitorSession {
  id: string;
  started_at: string;
  last_seen_at: string;
  message_count: number;
  messages: VisitorMessage[];
}

export function readSessions(value: unknown): VisitorSession[] {
  const entries = isObject(value) && Array.isArray(value.sessions) ? value.sessions : list(value);
  return entries.filter(isObject).map((s) => ({
    id: String(s.id ?? ""),
    started_at: text(s.started_at),
    last_seen_at: text(s.last_seen_at),
    message_count: num(s.message_count),
    messages: list(s.messages)
      .filter(isObject)
      .map((m) => ({ role: text(m.role), content: text(m.content) })),
  }));
}

export interface AgentWebhook {
  path: string;
  url: string | null;
  /** Only in the answer that creates or rotates it. */
  secret: string | null;
  notice: string;
}

export function readWebhook(value: unknown): AgentWebhook {
  const w = isObject(value) ? value : {};
  return {
    path: text(w.path),
    url: optionalText(w.url),
    secret: optionalText(w.secret),
    notice: text(w.notice),
  };
}

export interface ToolPolicy {
  effect: boolean;
  taint_source: boolean;
  writes: boolean;
  /** Absent when the box does not ask before use per tool; absent counts as on. */
  approval?: boolean;
  [flag: string]: boolean | undefined;
}

export interface McpTool {
  name: string;
  registered_as: string;
  description: string;
  registered: boolean;
  policy: ToolPolicy;
}

export interface McpServer {
  id: string;
  name: string;
  url: string;
  has_auth: boolean;
  enabled: boolean;
  last_sync_at: string | null;
  last_error: string | null;
  warning: string;
  tools: McpTool[];
  /** Every tool's policy; a connector that sends none starts from its tools' own. */
  tool_policy: Record<string, ToolPolicy>;
}

function readPolicy(value: unknown): ToolPolicy {
  const p: JsonObject = isObject(value) ? value : {};
  const policy: ToolPolicy = {
    effect: p.effect === true,
    taint_source: p.taint_source === true,
    writes: p.writes === true,
  };
  for (const [flag, on] of Object.entries(p)) if (typeof on === "boolean") policy[flag] = on;
  return policy;
}

export function readConnector(value: unknown): McpServer {
  const c = isObject(value) ? value : {};
  const tools = list(c.tools)
    .filter(isObject)
    .map((t) => ({
      name: text(t.name),
      registered_as: text(t.registered_as),
      description: text(t.description),
      registered: t.registered !== false,
      policy: readPolicy(t.policy),
    }))
    .filter((t) => t.name !== "");
  const given = isObject(c.tool_policy) ? c.tool_policy : null;
  const tool_policy = Object.fromEntries(
    tools.map((t) => [
      t.name,
      given && isObject(given[t.name]) ? readPolicy(given[t.name]) : t.policy,
    ]),
  );
  return {
    id: String(c.id ?? ""),
    name: text(c.name),
    url: text(c.url),
    has_auth: c.has_auth === true,
    enabled: c.enabled !== false,
    last_sync_at: optionalText(c.last_sync_at),
    last_error: optionalText(c.last_error),
    warning: text(c.warning),
    tools,
    tool_policy,
  };
}

export const readConnectors = (value: unknown): McpServer[] =>
  (isObject(value) && Array.isArray(value.servers) ? value.servers : list(value))
    .filter(isObject)
    .map(readConnector);

export interface McpTestResult {
  server_name: string | null;
  protocol: string | null;
  tools: string[];
}

export function readMcpTest(value: unknown): McpTestResult {
  const r = isObject(value) ? value : {};
  const info = isObject(r.server_info) ? r.server_info : {};
  return {
    server_name: optionalText(info.name),
    protocol: optionalText(r.protocol),
    tools: list(r.tools)
      .filter(isObject)
      .map((t) => text(t.name))
      .filter((n) => n !== ""),
  };
}

export interface AgentSecret {
  name: string;
  kind: string;
  last_used_at: string | null;
  used_by: string[];
}

export const readSecrets = (value: unknown): AgentSecret[] =>
  (isObject(value) && Array.isArray(value.secrets) ? value.secrets : list(value))
    .filter(isObject)
    .map((s) => ({
      name: text(s.name),
      kind: text(s.kind),
      last_used_at: optionalText(s.last_used_at),
      used_by: strings(s.used_by),
    }))
    .filter((s) => s.name !== "");

export function readSecretSaved(value: unknown, name: string): { name: string; replaced: boolean } {
  const r = isObject(value) ? value : {};
  return { name: text(r.name) || name, replaced: r.replaced === true };
}
