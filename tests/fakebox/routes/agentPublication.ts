// How the fake box's agents meet the world outside the owner's screens: a chat agent published for
// web sites (its keys, whose whole value only the create answer holds, and its visitors'
// conversations), the signed webhook and the run door for programs with an API key (both outside the
// API root, below "/velmora/v1/"), the MCP connectors with their tool policies, and the agents'
// secrets, whose values no answer ever holds. `agentPublicationControls(box)` sets a scene: a silent
// MCP server, the tools a server offers, keys and their scopes, seeded conversations.
import { createHmac, randomBytes, timingSafeEqual } from "node:crypto";
import { detail, isAnswer, requireUser, type FakeBox, type RouteHandler } from "../server";
import { agentRunsControls, seedRun } from "./agentRuns";
import { agentsControls, NODE_TYPES } from "./agents";
import { bodyOf } from "./shell";

/** The API key of the box that may start agents ("agents:run"); the README names it. */
export const AGENTS_RUN_DEMO_KEY = "vel_demo_agents_run_key";
/** A key of the box without that scope, which the run door refuses. */
export const CHAT_ONLY_DEMO_KEY = "vel_demo_chat_only_key";
/** How far a webhook signature's time may be from the box's clock. */
export const SIGNATURE_TOLERANCE_S = 300;

export interface FakePublicationKey {
  id: string;
  name: string;
  key_prefix: string;
  last_used_at: string | null;
  revoked_at: string | null;
}

export interface FakeVisitorSession {
  id: string;
  started_at: string;
  last_seen_at: string;
  message_count: number;
  messages: { role: string; content: string }[];
}

export interface FakePublication {
  slug: string;
  is_active: boolean;
  allowed_origins: string[];
  allowed_tools: string[];
  rate_per_minute: number;
  daily_max_messages: number;
  usage: { messages_today: number; sessions_active_24h: number; sessions_total: number };
  keys: FakePublicationKey[];
  sessions: FakeVisitorSession[];
}

export interface FakeMcpTool {
  name: string;
  description: string;
}

export interface FakeMcpServer {
  id: string;
  name: string;
  url: string;
  has_auth: boolean;
  enabled: boolean;
  last_sync_at: string | null;
  last_error: string | null;
  warning: string;
  tools: (FakeMcpTool & { registered_as: string; registered: boolean; policy: ToolPolicy })[];
  tool_policy: Record<string, ToolPolicy>;
}

export type ToolPolicy = Record<string, boolean>;

export interface FakeSecret {
  name: string;
  kind: string;
  value: string;
  last_used_at: string | null;
  used_by: string[];
}

export interface AgentPublicationControls {
  publications: Map<string, FakePublication>;
  /** Per agent: the webhook's id (its path's last segment) and its secret. */
  webhooks: Map<string, { id: string; secret: string }>;
  /** The trigger an agent had before its webhook, put back when the webhook goes. */
  triggersBefore: Map<string, unknown>;
  /** Offered tools when set; else the step catalogue's public "tool." entries. */
  publishableTools: string[] | undefined;
  connectors: Map<string, FakeMcpServer>;
  /** While true, every MCP server is silent: tests fail, creates and syncs keep `last_error`. */
  silentMcp: boolean;
  /** The tools the MCP servers answer with. */
  mcpTools: FakeMcpTool[];
  secrets: Map<string, FakeSecret>;
  /** The box's API keys and their scopes, for the run door. */
  apiKeys: Map<string, string[]>;
}

const controls = new WeakMap<FakeBox, AgentPublicationControls>();

export function agentPublicationControls(box: FakeBox): AgentPublicationControls {
  const found = controls.get(box);
  if (!found) throw new Error("the agent publication routes are not installed on this box");
  return found;
}

const SLUG = /^[a-z0-9][a-z0-9-]{2,40}$/;
const ORIGIN = /^https?:\/\/[A-Za-z0-9.-]+(:\d{1,5})?$/;
const CONNECTOR_NAME = /^[a-z][a-z0-9_]{1,31}$/;
const SECRET_NAME = /^[A-Z][A-Z0-9_]{1,63}$/;
const SILENT_TEXT = "No respondió";
/** A new connector's tools act outside, bring others' content, write, and ask first. */
const CONSERVATIVE: ToolPolicy = { effect: true, taint_source: true, writes: true, approval: true };

const DEFAULT_MCP_TOOLS: FakeMcpTool[] = [
  { name: "buscar_cliente", description: "Busca un cliente por nombre." },
  { name: "crear_factura", description: "Crea una factura en el sistema." },
  { name: "enviar_correo", description: "Manda un correo al cliente." },
];

const invalid = (issues: { code: string; message: string }[]) => ({
  status: 422,
  body: { detail: { message: "Datos inválidos", issues } },
});

/** Adds a visitor conversation to a published agent's list. */
export function seedVisitorSession(
  box: FakeBox,
  agentId: string,
  session: Partial<FakeVisitorSession> & { id: string },
): FakeVisitorSession {
  const publication = agentPublicationControls(box).publications.get(agentId);
  if (!publication) throw new Error(`agent ${agentId} is not published`);
  const at = new Date(box.clock.now()).toISOString();
  const messages = session.messages ?? [];
  const seeded: FakeVisitorSession = {
    started_at: at,
    last_seen_at: at,
    message_count: messages.length,
    messages,
    ...session,
  };
  publication.sessions.unshift(seeded);
  publication.usage.sessions_total += 1;
  return seeded;
}

/** The signature header a caller of the webhook sends for this body at Unix second `t`. */
export function webhookSignature(secret: string, t: number, body: Buffer | string): string {
  const mac = createHmac("sha256", secret).update(`${t}.`).update(body).digest("hex");
  return `t=${t},v1=${mac}`;
}

function signatureMatches(header: unknown, secret: string, body: Buffer, now: number): boolean {
  if (typeof header !== "string") return false;
  const fields = new Map(
    header.split(",").map((part) => {
      const at = part.indexOf("=");
      return [part.slice(0, at).trim(), part.slice(at + 1).trim()] as const;
    }),
  );
  const t = Number(fields.get("t"));
  const given = fields.get("v1") ?? "";
  if (!Number.isInteger(t) || Math.abs(now / 1000 - t) > SIGNATURE_TOLERANCE_S) return false;
  const expected = webhookSignature(secret, t, body).slice(`t=${t},v1=`.length);
  return (
    given.length === expected.length && timingSafeEqual(Buffer.from(given), Buffer.from(expected))
  );
}

export function installAgentPublicationRoutes(box: FakeBox): void {
  const state: AgentPublicationControls = {
    publications: new Map(),
    webhooks: new Map(),
    triggersBefore: new Map(),
    publishableTools: undefined,
    connectors: new Map(),
    silentMcp: false,
    mcpTools: DEFAULT_MCP_TOOLS,
    secrets: new Map(),
    apiKeys: new Map([
      [AGENTS_RUN_DEMO_KEY, ["agents:run"]],
      [CHAT_ONLY_DEMO_KEY, ["chat"]],
    ]),
  };
  controls.set(box, state);
  const agents = agentsControls(box).agents;
  const iso = () => new Date(box.clock.now()).toISOString();
  let counter = 0;
  const nextId = (prefix: string) => `${prefix}-${(counter += 1)}`;

  const guarded =
    (answer: RouteHandler): RouteHandler =>
    (ctx) => {
      const claims = requireUser(ctx);
      return isAnswer(claims) ? claims : answer(ctx);
    };
  const withAgent = (
    answer: (ctx: Parameters<RouteHandler>[0], agentId: string) => ReturnType<RouteHandler>,
  ) =>
    guarded((ctx) =>
      agents.has(ctx.params.id)
        ? answer(ctx, ctx.params.id)
        : { status: 404, body: detail.text("Agente no encontrado") },
    );

  // Publication

  const publicationBody = (publication: FakePublication) => {
    const { sessions, ...shown } = publication;
    void sessions;
    return {
      ...shown,
      chat_path: `/api/v1/public/agents/${encodeURIComponent(publication.slug)}/chat`,
      widget_path: `/api/v1/public/agents/${encodeURIComponent(publication.slug)}/widget.js`,
      keys: publication.keys.map((key) => ({ ...key })),
      ...(state.publishableTools ? { publishable_tools: state.publishableTools } : {}),
    };
  };

  function checkFields(body: Record<string, unknown>, agentId: string) {
    const issues: { code: string; message: string }[] = [];
    const slug = body.slug;
    if (typeof slug !== "string" || !SLUG.test(slug))
      issues.push({ code: "bad_slug", message: "slug inválido" });
    else if ([...state.publications].some(([id, p]) => id !== agentId && p.slug === slug))
      issues.push({ code: "slug_taken", message: `el slug ${slug} ya lo usa otro agente` });
    const origins = body.allowed_origins;
    if (!Array.isArray(origins) || origins.some((o) => o !== "*" && !ORIGIN.test(String(o))))
      issues.push({ code: "bad_origin", message: "origen inválido" });
    else if (
      origins.some(
        (o) => /:(\d+)$/.test(String(o)) && Number(/:(\d+)$/.exec(String(o))?.[1]) > 65535,
      )
    )
      issues.push({ code: "bad_port", message: "puerto fuera de rango" });
    const tools = body.allowed_tools;
    if (!Array.isArray(tools) || tools.some((t) => typeof t !== "string"))
      issues.push({ code: "bad_tools", message: "herramientas inválidas" });
    const rate = body.rate_per_minute;
    if (!Number.isInteger(rate) || (rate as number) < 1 || (rate as number) > 600)
      issues.push({ code: "bad_rate", message: "ritmo fuera de rango" });
    const daily = body.daily_max_messages;
    if (!Number.isInteger(daily) || (daily as number) < 1 || (daily as number) > 100000)
      issues.push({ code: "bad_daily", message: "tope diario fuera de rango" });
    return issues;
  }

  box.route(
    "GET",
    "agents/:id/publication",
    withAgent((_ctx, id) => {
      const publication = state.publications.get(id);
      return publication
        ? { body: publicationBody(publication) }
        : { status: 404, body: detail.text("Este agente no está publicado") };
    }),
  );

  box.route(
    "POST",
    "agents/:id/publish",
    withAgent((ctx, id) => {
      const body = bodyOf(ctx);
      const issues = checkFields(body, id);
      if (issues.length > 0) return invalid(issues);
      const publication: FakePublication = {
        slug: String(body.slug),
        is_active: true,
        allowed_origins: (body.allowed_origins as string[]).map(String),
        allowed_tools: (body.allowed_tools as string[]).map(String),
        rate_per_minute: Number(body.rate_per_minute),
        daily_max_messages: Number(body.daily_max_messages),
        usage: { messages_today: 0, sessions_active_24h: 0, sessions_total: 0 },
        keys: [],
        sessions: [],
      };
      state.publications.set(id, publication);
      return { body: publicationBody(publication) };
    }),
  );

  box.route(
    "PUT",
    "agents/:id/publication",
    withAgent((ctx, id) => {
      const publication = state.publications.get(id);
      if (!publication) return { status: 404, body: detail.text("Este agente no está publicado") };
      const body = bodyOf(ctx);
      if (Object.keys(body).length === 1 && typeof body.is_active === "boolean") {
        publication.is_active = body.is_active;
        return { body: publicationBody(publication) };
      }
      const issues = checkFields(body, id);
      if (issues.length > 0) return invalid(issues);
      Object.assign(publication, {
        slug: String(body.slug),
        allowed_origins: (body.allowed_origins as string[]).map(String),
        allowed_tools: (body.allowed_tools as string[]).map(String),
        rate_per_minute: Number(body.rate_per_minute),
        daily_max_messages: Number(body.daily_max_messages),
      });
      return { body: publicationBody(publication) };
    }),
  );

  box.route(
    "DELETE",
    "agents/:id/publication",
    withAgent((_ctx, id) => {
      if (!state.publications.delete(id))
        return { status: 404, body: detail.text("Este agente no está publicado") };
      return { status: 204 };
    }),
  );

  box.route(
    "POST",
    "agents/:id/publication/keys",
    withAgent((ctx, id) => {
      const publication = state.publications.get(id);
      if (!publication) return { status: 404, body: detail.text("Este agente no está publicado") };
      const name = bodyOf(ctx).name;
      if (typeof name !== "string" || name.trim() === "")
        return invalid([{ code: "bad_name", message: "la llave necesita un nombre" }]);
      const key = `vpk_${randomBytes(18).toString("hex")}`;
      publication.keys.push({
        id: nextId("key"),
        name: name.trim(),
        key_prefix: key.slice(0, 10),
        last_used_at: null,
        revoked_at: null,
      });
      return {
        body: { key, notice: "Guárdala ahora: no se vuelve a mostrar. Va en el HTML de tu sitio." },
      };
    }),
  );

  box.route(
    "DELETE",
    "agents/:id/publication/keys/:keyId",
    withAgent((ctx, id) => {
      const key = state.publications.get(id)?.keys.find((k) => k.id === ctx.params.keyId);
      if (!key) return { status: 404, body: detail.text("Llave no encontrada") };
      key.revoked_at ??= iso();
      return { status: 204 };
    }),
  );

  box.route(
    "GET",
    "agents/:id/publication/sessions",
    withAgent((ctx, id) => {
      const publication = state.publications.get(id);
      if (!publication) return { status: 404, body: detail.text("Este agente no está publicado") };
      const limit = Number(ctx.query.get("limit") ?? "20") || 20;
      return { body: publication.sessions.slice(0, limit) };
    }),
  );

  // Webhook and the run door

  const hookPath = (hookId: string) => `/velmora/v1/hooks/${encodeURIComponent(hookId)}`;
  const hookBody = (hookId: string) => ({
    path: hookPath(hookId),
    url: box.url + hookPath(hookId),
  });

  box.route(
    "GET",
    "agents/:id/webhook",
    withAgent((_ctx, id) => {
      const hook = state.webhooks.get(id);
      return hook
        ? { body: hookBody(hook.id) }
        : { status: 404, body: detail.text("Este agente no tiene webhook") };
    }),
  );

  box.route(
    "POST",
    "agents/:id/webhook",
    withAgent((_ctx, id) => {
      const existing = state.webhooks.get(id);
      const hook = { id: existing?.id ?? randomBytes(8).toString("hex"), secret: "" };
      hook.secret = `whsec_${randomBytes(24).toString("hex")}`;
      state.webhooks.set(id, hook);
      const agent = agents.get(id);
      if (!existing && agent?.spec) {
        state.triggersBefore.set(id, agent.spec.trigger);
        agents.set(id, { ...agent, spec: { ...agent.spec, trigger: { type: "webhook" } } });
      }
      return {
        body: {
          ...hookBody(hook.id),
          secret: hook.secret,
          notice: "Guarda el secreto ahora: no se vuelve a mostrar.",
        },
      };
    }),
  );

  box.route(
    "DELETE",
    "agents/:id/webhook",
    withAgent((_ctx, id) => {
      if (!state.webhooks.delete(id))
        return { status: 404, body: detail.text("Este agente no tiene webhook") };
      const agent = agents.get(id);
      if (agent?.spec) {
        const before = state.triggersBefore.get(id);
        const trigger =
          before && typeof before === "object" && (before as { type?: unknown }).type !== "webhook"
            ? before
            : { type: "manual" };
        agents.set(id, { ...agent, spec: { ...agent.spec, trigger } });
      }
      state.triggersBefore.delete(id);
      return { status: 204 };
    }),
  );

  const startRun = (agentId: string, trigger: string, input: string) => {
    const run = seedRun(box, {
      id: nextId(`run-${trigger}`),
      agent_id: agentId,
      trigger,
      status: "success",
      input_text: input,
      output_text: `Listo: ${input}`.trim(),
      started_at: iso(),
      finished_at: iso(),
      duration_ms: 0,
    });
    return { run_id: run.id, status: run.status, output: run.output_text };
  };

  box.routeOutsideApi("POST", "velmora/v1/hooks/:hookId", (ctx) => {
    const found = [...state.webhooks].find(([, hook]) => hook.id === ctx.params.hookId);
    if (!found) return { status: 404, body: detail.text("Not Found") };
    const [agentId, hook] = found;
    if (
      !signatureMatches(
        ctx.headers["x-velmora-signature"],
        hook.secret,
        ctx.rawBody,
        box.clock.now(),
      )
    )
      return { status: 401, body: detail.text("Firma inválida") };
    return { status: 202, body: startRun(agentId, "webhook", ctx.rawBody.toString("utf8")) };
  });

  box.routeOutsideApi("POST", "velmora/v1/agents/:id/run", (ctx) => {
    const header = ctx.headers.authorization;
    const key = typeof header === "string" && header.startsWith("Bearer ") ? header.slice(7) : "";
    const scopes = state.apiKeys.get(key);
    if (!scopes) return { status: 401, body: detail.text("Llave inválida") };
    if (!scopes.includes("agents:run"))
      return { status: 403, body: detail.text("La llave no tiene el scope agents:run") };
    if (!agents.has(ctx.params.id))
      return { status: 404, body: detail.text("Agente no encontrado") };
    if (agentRunsControls(box).paused)
      return { status: 409, body: detail.text("Los agentes están en pausa") };
    const input = bodyOf(ctx).input_text;
    return { body: startRun(ctx.params.id, "api", typeof input === "string" ? input : "") };
  });

  // MCP connectors

  const registeredAs = (server: FakeMcpServer, tool: string) => `tool.mcp.${server.name}.${tool}`;

  function setTools(server: FakeMcpServer, tools: FakeMcpTool[]): void {
    for (const tool of tools) server.tool_policy[tool.name] ??= { ...CONSERVATIVE };
    server.tools = tools.map((tool) => ({
      ...tool,
      registered_as: registeredAs(server, tool.name),
      registered: true,
      policy: server.tool_policy[tool.name],
    }));
  }

  const sync = (server: FakeMcpServer) => {
    if (state.silentMcp) {
      // The tools already registered stay; they fail when run until the server answers.
      server.last_error = "El servidor no respondió en 30 s";
      return;
    }
    setTools(server, state.mcpTools);
    server.last_error = null;
    server.last_sync_at = iso();
  };

  function checkUrl(url: unknown): string | null {
    if (typeof url !== "string") return "URL inválida";
    try {
      const parsed = new URL(url);
      if (parsed.protocol !== "http:" && parsed.protocol !== "https:") return "URL inválida";
      if (parsed.origin === box.url) return "No se aceptan URLs de la propia caja";
    } catch {
      return "URL inválida";
    }
    return null;
  }

  box.route(
    "GET",
    "agents/mcp",
    guarded(() => ({ body: [...state.connectors.values()] })),
  );

  box.route(
    "POST",
    "agents/mcp/test",
    guarded((ctx) => {
      const refused = checkUrl(bodyOf(ctx).url);
      if (refused) return { status: 422, body: detail.text(refused) };
      if (state.silentMcp) return { status: 502, body: detail.text(SILENT_TEXT) };
      return {
        body: {
          server_info: { name: "Inventario Demo" },
          protocol: "2025-03-26",
          tools: state.mcpTools.map((tool) => ({ name: tool.name })),
        },
      };
    }),
  );

  box.route(
    "POST",
    "agents/mcp",
    guarded((ctx) => {
      const body = bodyOf(ctx);
      const name = body.name;
      if (typeof name !== "string" || !CONNECTOR_NAME.test(name))
        return invalid([{ code: "bad_name", message: "nombre inválido" }]);
      if ([...state.connectors.values()].some((c) => c.name === name))
        return { status: 409, body: detail.text(`Ya hay un conector ${name}`) };
      const refused = checkUrl(body.url);
      if (refused) return { status: 422, body: detail.text(refused) };
      const server: FakeMcpServer = {
        id: nextId("mcp"),
        name,
        url: String(body.url),
        has_auth: typeof body.auth_header === "string" && body.auth_header !== "",
        enabled: true,
        last_sync_at: null,
        last_error: null,
        warning:
          "Sus tools son una caja negra: nacen con efecto, contenido de terceros y escritura.",
        tools: [],
        tool_policy: {},
      };
      sync(server);
      state.connectors.set(server.id, server);
      return { status: 201, body: server };
    }),
  );

  box.route(
    "PUT",
    "agents/mcp/:mcpId",
    guarded((ctx) => {
      const server = state.connectors.get(ctx.params.mcpId);
      if (!server) return { status: 404, body: detail.text("Conector no encontrado") };
      const body = bodyOf(ctx);
      if (typeof body.enabled === "boolean") server.enabled = body.enabled;
      if ("tool_policy" in body) {
        const policy = body.tool_policy;
        const given =
          policy && typeof policy === "object" && !Array.isArray(policy)
            ? (policy as Record<string, unknown>)
            : null;
        // A policy that leaves a tool out would loosen it to the box's default: refused.
        const missing = server.tools.filter((t) => !given || typeof given[t.name] !== "object");
        if (!given || missing.length > 0)
          return invalid(
            missing.map((t) => ({
              code: "missing_tool",
              message: `falta la política de ${t.name}`,
            })),
          );
        server.tool_policy = Object.fromEntries(
          Object.entries(given).map(([tool, p]) => [tool, { ...(p as ToolPolicy) }]),
        );
        for (const tool of server.tools) tool.policy = server.tool_policy[tool.name];
      }
      return { body: server };
    }),
  );

  box.route(
    "POST",
    "agents/mcp/:mcpId/sync",
    guarded((ctx) => {
      const server = state.connectors.get(ctx.params.mcpId);
      if (!server) return { status: 404, body: detail.text("Conector no encontrado") };
      sync(server);
      return { body: server };
    }),
  );

  box.route(
    "DELETE",
    "agents/mcp/:mcpId",
    guarded((ctx) =>
      state.connectors.delete(ctx.params.mcpId)
        ? { status: 204 }
        : { status: 404, body: detail.text("Conector no encontrado") },
    ),
  );

  // The connectors' tools join the step catalogue while their connector is on.
  box.route(
    "GET",
    "agents/node-types",
    guarded(() => ({
      body: [
        ...NODE_TYPES,
        ...[...state.connectors.values()]
          .filter((server) => server.enabled)
          .flatMap((server) =>
            server.tools.map((tool) => ({
              name: tool.registered_as,
              kind: "tool",
              description: tool.description,
              required_inputs: [],
              required_config: [],
              outputs: [],
              open_outputs: true,
              public: false,
              effect: tool.policy.effect !== false,
              writes: tool.policy.writes !== false,
            })),
          ),
      ],
    })),
  );

  // Secrets: the box keeps the values; no answer gives one back.

  const secretsOn = () => agentRunsControls(box).features.includes("secrets");
  const shownSecret = ({ value, ...shown }: FakeSecret) => {
    void value;
    return shown;
  };

  box.route(
    "GET",
    "agents/secrets",
    guarded(() =>
      secretsOn()
        ? { body: [...state.secrets.values()].map(shownSecret) }
        : { status: 404, body: detail.text("Not Found") },
    ),
  );

  box.route(
    "POST",
    "agents/secrets",
    guarded((ctx) => {
      if (!secretsOn()) return { status: 404, body: detail.text("Not Found") };
      const { name, kind, value } = bodyOf(ctx);
      const issues: { code: string; message: string }[] = [];
      if (typeof name !== "string" || !SECRET_NAME.test(name))
        issues.push({ code: "bad_name", message: "nombre inválido" });
      if (typeof value !== "string" || value === "")
        issues.push({ code: "empty_value", message: "falta el valor" });
      if (issues.length > 0) return invalid(issues);
      const before = state.secrets.get(String(name));
      state.secrets.set(String(name), {
        name: String(name),
        kind: typeof kind === "string" && kind !== "" ? kind : "Otra",
        value: String(value),
        last_used_at: before?.last_used_at ?? null,
        used_by: before?.used_by ?? [],
      });
      return { body: { name, replaced: before !== undefined } };
    }),
  );

  box.route(
    "DELETE",
    "agents/secrets/:name",
    guarded((ctx) =>
      state.secrets.delete(ctx.params.name)
        ? { status: 204 }
        : { status: 404, body: detail.text("Llave no encontrada") },
    ),
  );
}
