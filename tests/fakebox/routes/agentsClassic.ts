// The agents' routes both pages share, answered as the one box does: the list (every agent with
// its flat fields, defaults for a spec agent), agents of either model (a flat create or change
// rebuilds the two-step spec; a spec, a name or a pause is taken as sent), models and their
// memory, the temperature trial and the prompt rewrite, one list of templates, proposals from a
// description, and the tables agents fill with their rows (sorted and paged), exports and
// deletion. Knobs through `classicAgentsControls(box)`.
import { detail, isAnswer, requireUser, type FakeBox, type RouteHandler } from "../server";
import { agentsControls, type AgentsControls, type FakeAgent } from "./agents";
import { agentRunsControls } from "./agentRuns";
import { proposalQuestion, proposedSpec, V3_TEMPLATES } from "./agentsV3";
import { bodyOf } from "./shell";

export interface FakeTable {
  name: string;
  columns: string[];
  rows: Record<string, unknown>[];
}

export interface FakeTemplate {
  id: string;
  name: string;
  description: string;
  params?: Record<string, unknown>[];
  /** The spec the template makes, from the parameters sent. */
  build?: (params: Record<string, unknown>) => Record<string, unknown>;
  /** The names of the helper agents the template makes beside its own. */
  helpers?: string[];
}

export interface ClassicAgentsControls {
  tables: Map<string, FakeTable>;
  templates: FakeTemplate[];
  models: { name: string; size: number }[];
  /** The memory figures by model; a model without any answers 404. */
  modelInfo: Map<string, Record<string, unknown>>;
  /** What the next proposal answers, from the body sent; by default a valid two-step spec. */
  propose: (body: Record<string, unknown>) => Record<string, unknown>;
  /** Writes the agents list now rather than at its next read, as a box does after a bulk change. */
  writeList(): void;
}

const controls = new WeakMap<FakeBox, ClassicAgentsControls>();

export function classicAgentsControls(box: FakeBox): ClassicAgentsControls {
  const found = controls.get(box);
  if (!found) throw new Error("the classic agents routes are not installed on this box");
  return found;
}

/** The fields of a flat agent that are not given: the box's own defaults. */
export const FLAT_DEFAULTS = {
  description: "",
  icon: "bot",
  color: "#06b6d4",
  status: "idle",
  is_enabled: true,
  trigger_type: "manual",
  cron_expression: null,
  interval_minutes: null,
  event_source: null,
  event_topic: null,
  event_config: {},
  system_prompt: "",
  model: "default",
  temperature: 0.7,
  max_tokens: 2048,
  think: false,
  tools_enabled: [],
  output_channel: "log",
  output_config: {},
  run_count: 0,
  error_count: 0,
  last_run_at: null,
  last_error: null,
};

const FLAT_KEYS = Object.keys(FLAT_DEFAULTS).filter(
  (key) => !["status", "run_count", "error_count", "last_run_at", "last_error"].includes(key),
);

const NOTIFY_NODE: Record<string, string> = {
  telegram: "notify.telegram",
  voice: "notify.voice",
  notification: "notify.notification",
  file: "notify.file",
  mqtt: "notify.mqtt",
  log: "notify.log",
};

/** The two-step spec the box keeps for a flat agent: the model's answer, then its output. */
export function flatSpec(agent: Record<string, unknown>): Record<string, unknown> {
  const channel = String(agent.output_channel ?? "log");
  return {
    apiVersion: "velmora/v1",
    kind: "Agent",
    metadata: { name: String(agent.name ?? "") },
    trigger: { type: "manual" },
    graph: [
      {
        id: "responder",
        node: "llm.chat",
        in: { task: "$inputs.input_text" },
        config: { system_prompt: String(agent.system_prompt ?? "") },
      },
      {
        id: "entregar",
        node: NOTIFY_NODE[channel] ?? "notify.log",
        in: { text: "$responder.text" },
        config: (agent.output_config as Record<string, unknown>) ?? {},
      },
    ],
  };
}

const DEFAULT_TEMPLATES: FakeTemplate[] = [
  {
    id: "resumen_diario",
    name: "Resumen diario",
    description: "Cada mañana resume lo que entró en una carpeta.",
    params: [
      {
        name: "carpeta",
        label: "Carpeta",
        type: "folder",
        required: true,
        default: "Negocio/entrada",
      },
      { name: "horario", label: "Horario", type: "cron", required: true, default: "0 7 * * 1-5" },
      { name: "canal", label: "Entregar en", type: "channel", required: false },
      { name: "ventana", label: "Horas de aviso", type: "window", required: false },
    ],
  },
  {
    id: "facturas_tabla",
    name: "Facturas a tabla",
    description: "Lee las facturas que llegan y guarda sus datos en una tabla.",
    params: [
      { name: "carpeta", label: "Carpeta de facturas", type: "folder", required: true },
      { name: "tabla", label: "Tabla", type: "table", required: true, default: "facturas" },
      { name: "maximo", label: "Máximo por día", type: "int", required: false, default: 20 },
      {
        name: "moneda",
        label: "Moneda",
        type: "choice",
        required: false,
        choices: ["MXN", "USD", "EUR"],
      },
    ],
    build: (params) => ({
      apiVersion: "velmora/v1",
      kind: "Agent",
      metadata: { name: "Facturas a tabla" },
      trigger: { type: "source_event", source: "facturas" },
      sources: [{ id: "facturas", type: "cloud_folder", config: { path: params.carpeta ?? "" } }],
      graph: [
        {
          id: "leer",
          node: "llm.chat",
          in: { task: "$inputs.archivo" },
          config: { system_prompt: "Extrae los datos de la factura." },
        },
        { id: "guardar", node: "notify.file", in: { text: "$leer.text" }, config: { path: "x" } },
      ],
    }),
  },
  { id: "saludo", name: "Saludo", description: "Un agente sin nada que rellenar." },
];

/** What a proposal's summary says of its spec: the trigger, the steps, where it delivers. */
function summaryOf(spec: Record<string, unknown>) {
  const graph = Array.isArray(spec.graph) ? (spec.graph as Record<string, unknown>[]) : [];
  const nodes = graph.map((step) => String(step.node ?? ""));
  return {
    trigger: spec.trigger ?? { type: "manual" },
    steps: graph.map((step) => String(step.id ?? "")),
    outputs: nodes
      .filter((node) => node.startsWith("notify.") || node === "hilo.post")
      .map((node) => (node === "hilo.post" ? "hilo" : node.slice("notify.".length))),
    needs_approval: nodes.includes("approval"),
  };
}

/**
 * Invoices and spending get their recipe with a question first; anything else is a two-step
 * agent that thinks and tells you by Telegram.
 */
function defaultProposal(body: Record<string, unknown>): Record<string, unknown> {
  const description = String(body.description ?? "");
  const hints = (body.hints && typeof body.hints === "object" ? body.hints : {}) as Record<
    string,
    unknown
  >;
  if (/factura|gast/i.test(description)) {
    const { spec, name } = proposedSpec(description, hints);
    return {
      spec,
      name,
      issues: [],
      warnings: [],
      proposal: { ...summaryOf(spec), question: proposalQuestion(description) },
      retried: false,
    };
  }
  const spec = {
    apiVersion: "velmora/v1",
    kind: "Agent",
    metadata: { name: "Agente propuesto" },
    trigger: { type: "manual" },
    graph: [
      {
        id: "pensar",
        node: "llm.chat",
        in: { task: "$inputs.input_text" },
        config: { system_prompt: description },
      },
      { id: "avisar", node: "notify.telegram", in: { text: "$pensar.text" }, config: {} },
    ],
  };
  return {
    spec,
    name: "Agente propuesto",
    issues: [],
    warnings: [],
    proposal: { ...summaryOf(spec), question: null },
    retried: false,
  };
}

function csvOf(table: FakeTable): string {
  const quote = (value: unknown) => {
    const text =
      value === null || value === undefined
        ? ""
        : typeof value === "object"
          ? JSON.stringify(value)
          : String(value);
    return /[",\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
  };
  return [
    table.columns.join(","),
    ...table.rows.map((row) => table.columns.map((c) => quote(row[c])).join(",")),
  ].join("\n");
}

function compare(a: unknown, b: unknown): number {
  if (typeof a === "number" && typeof b === "number") return a - b;
  return String(a ?? "").localeCompare(String(b ?? ""), "es");
}

export function installClassicAgentRoutes(
  box: FakeBox,
  agents: AgentsControls,
  saveSpec: (agent: FakeAgent, spec: Record<string, unknown>, by: string) => FakeAgent,
): void {
  const state: ClassicAgentsControls = {
    tables: new Map(),
    // Built here, once every module has loaded: the v3 page's templates join the tab's own.
    templates: [...DEFAULT_TEMPLATES, ...V3_TEMPLATES],
    models: [
      { name: "llama3.2:3b", size: 2_019_393_189 },
      { name: "qwen3.5:14b", size: 9_276_198_565 },
      { name: "qwen3.5:4b", size: 2_497_000_000 },
    ],
    modelInfo: new Map([
      [
        "qwen3.5:14b",
        {
          recommended_max_output: 4096,
          model_max_ctx: 40960,
          effective_max_ctx: 16384,
          kv_cache_mb_per_1k_tokens: 96,
          parameters_b: 14.8,
          gpu: {
            name: "RTX 4070",
            vram_free_mb: 1200,
            vram_total_mb: 12282,
            usable_for_ctx_mb: 420,
          },
        },
      ],
      [
        "llama3.2:3b",
        {
          recommended_max_output: 8192,
          model_max_ctx: 131072,
          effective_max_ctx: 32768,
          kv_cache_mb_per_1k_tokens: 28,
          parameters_b: 3.2,
          gpu: {
            name: "RTX 4070",
            vram_free_mb: 8000,
            vram_total_mb: 12282,
            usable_for_ctx_mb: 6000,
          },
        },
      ],
    ]),
    propose: defaultProposal,
    writeList: () => void listText(),
  };
  controls.set(box, state);
  const all = agents.agents;
  let made = 0;
  const now = () => new Date(box.clock.now()).toISOString();

  const guarded =
    (answer: RouteHandler): RouteHandler =>
    (ctx) => {
      const claims = requireUser(ctx);
      return isAnswer(claims) ? claims : answer(ctx);
    };
  const listed = (agent: FakeAgent) => ({
    ...FLAT_DEFAULTS,
    ...agent,
    is_enabled: agent.is_enabled !== false,
  });
  const newId = () => {
    made += 1;
    return `${(0x3f2a0000 + made).toString(16)}-${made.toString(16).padStart(4, "0")}-fake`;
  };

  function created(fields: Record<string, unknown>, spec: Record<string, unknown>): FakeAgent {
    const at = now();
    const agent: FakeAgent = {
      ...FLAT_DEFAULTS,
      ...fields,
      id: newId(),
      name: String(fields.name ?? ""),
      description: String(fields.description ?? ""),
      spec: null,
      version: 0,
      created_at: at,
      updated_at: at,
    };
    return saveSpec(agent, spec, "web");
  }

  // The list is written from one text made once per change: with thousands of agents, sorting and
  // writing every record anew for each read was most of the time the box took to answer. A change
  // is an agent added, removed or replaced in the map; the routes replace an agent's record rather
  // than edit it in place, so the same records in the same order give the same text.
  let written: { records: FakeAgent[]; text: string } | null = null;
  const listText = () => {
    const records = [...all.values()];
    const same =
      written !== null &&
      written.records.length === records.length &&
      written.records.every((record, i) => record === records[i]);
    if (!same || !written) {
      const sorted = [...records].sort((a, b) => b.created_at.localeCompare(a.created_at));
      written = { records, text: JSON.stringify(sorted.map(listed)) };
    }
    return written.text;
  };

  box.route(
    "GET",
    "agents/",
    guarded(() => ({
      headers: { "Content-Type": "application/json" },
      chunks: [listText()],
    })),
  );

  box.route(
    "POST",
    "agents/",
    guarded((ctx) => {
      const body = bodyOf(ctx);
      const name = typeof body.name === "string" ? body.name.trim() : "";
      if (!name) return { status: 422, body: detail.text("El agente necesita un nombre.") };
      if ("spec" in body) {
        if (!body.spec || typeof body.spec !== "object" || Array.isArray(body.spec))
          return { status: 422, body: detail.text("spec must be an object") };
        const spec = body.spec as Record<string, unknown>;
        const graph = Array.isArray(spec.graph) ? spec.graph : [];
        if (graph.length === 0)
          return {
            status: 422,
            body: {
              detail: {
                message: "El spec no es válido",
                issues: [{ code: "empty_graph", message: "El grafo no tiene pasos." }],
              },
            },
          };
        const given = {
          name,
          ...(typeof body.description === "string" ? { description: body.description } : {}),
          ...(typeof body.is_enabled === "boolean" ? { is_enabled: body.is_enabled } : {}),
        };
        return { status: 201, body: listed(created(given, spec)) };
      }
      const fields = Object.fromEntries(
        FLAT_KEYS.filter((k) => k in body).map((k) => [k, body[k]]),
      );
      return {
        status: 201,
        body: listed(created({ ...fields, name }, flatSpec({ ...fields, name }))),
      };
    }),
  );

  // Flat fields rebuild the spec, as the tab's edits do; a spec sent (the editor's or the v3
  // page's save) is kept as sent; a name or a pause alone leaves the spec and its version.
  box.route(
    "PUT",
    "agents/:id",
    guarded((ctx) => {
      const agent = all.get(ctx.params.id);
      if (!agent) return { status: 404, body: detail.text("Agente no encontrado") };
      const body = bodyOf(ctx);
      const { spec, name } = body;
      const fields = Object.fromEntries(
        FLAT_KEYS.filter((k) => k in body).map((k) => [k, body[k]]),
      );
      if (spec === undefined && name === undefined && Object.keys(fields).length === 0)
        return { status: 422, body: detail.text("Nada que cambiar") };
      if (spec !== undefined && (!spec || typeof spec !== "object" || Array.isArray(spec)))
        return { status: 422, body: detail.text("spec must be an object") };
      if (name !== undefined && (typeof name !== "string" || name.trim() === ""))
        return { status: 422, body: detail.text("El nombre no puede quedar vacío") };
      if ("is_enabled" in fields && typeof fields.is_enabled !== "boolean")
        return { status: 422, body: detail.text("is_enabled must be a boolean") };
      const merged: FakeAgent = {
        ...agent,
        ...fields,
        ...(typeof name === "string" ? { name } : {}),
      };
      if (spec) return { body: listed(saveSpec(merged, spec as Record<string, unknown>, "web")) };
      const flatChange = Object.keys(fields).some((k) => k !== "is_enabled");
      if (flatChange) return { body: listed(saveSpec(merged, flatSpec(merged), "web")) };
      const saved = { ...merged, updated_at: now() };
      all.set(saved.id, saved);
      return { body: listed(saved) };
    }),
  );

  box.route(
    "DELETE",
    "agents/:id",
    guarded((ctx) => {
      if (!all.delete(ctx.params.id))
        return { status: 404, body: detail.text("Agente no encontrado") };
      return { status: 204 };
    }),
  );

  // Counts the run on the agent, then hands it to the spec routes' run.
  box.route(
    "POST",
    "agents/:id/run",
    guarded((ctx) => {
      const agent = all.get(ctx.params.id);
      if (agent && !agentRunsControls(box).paused)
        all.set(agent.id, {
          ...agent,
          run_count: Number(agent.run_count ?? 0) + 1,
          last_run_at: now(),
        });
      return { next: true };
    }),
  );

  box.route(
    "GET",
    "system/models",
    guarded(() => ({ body: { models: state.models } })),
  );
  box.route(
    "GET",
    "system/model-info",
    guarded((ctx) => {
      const info = state.modelInfo.get(ctx.query.get("model") ?? "");
      return info ? { body: info } : { status: 404, body: detail.text("Modelo desconocido") };
    }),
  );
  box.route(
    "POST",
    "agents/test-temperature",
    guarded((ctx) => {
      const t = Number(bodyOf(ctx).temperature ?? 0.7);
      const answer = "Hola, soy tu asistente.";
      return {
        body: { responses: t === 0 ? [answer, answer] : [answer, "¡Hola! ¿En qué te ayudo hoy?"] },
      };
    }),
  );
  box.route(
    "POST",
    "agents/improve-prompt",
    guarded((ctx) => {
      const body = bodyOf(ctx);
      const rough = String(body.rough_prompt ?? "").trim();
      if (!rough) return { status: 422, body: detail.text("Falta el texto a mejorar.") };
      return {
        body: {
          prompt: `Eres ${String(body.name || "un agente")}. Tu tarea: ${rough}. Responde en español, breve y claro.`,
        },
      };
    }),
  );
  box.route(
    "GET",
    "agents/templates",
    guarded(() => ({
      body: {
        templates: state.templates.map((t) => ({
          id: t.id,
          name: t.name,
          description: t.description,
          ...(t.params ? { params: t.params } : {}),
        })),
      },
    })),
  );
  box.route(
    "POST",
    "agents/from-template",
    guarded((ctx) => {
      const body = bodyOf(ctx);
      const template = state.templates.find((t) => t.id === body.template);
      if (!template) return { status: 404, body: detail.text("Plantilla no encontrada") };
      const params = (body.params ?? {}) as Record<string, unknown>;
      const missing = (template.params ?? []).filter(
        (p) => p.required === true && !String(params[String(p.name)] ?? "").trim(),
      );
      if (missing.length > 0)
        return {
          status: 422,
          body: detail.text(`Falta: ${missing.map((p) => String(p.label)).join(", ")}`),
        };
      const spec = template.build?.(params) ?? {
        ...flatSpec({
          name: template.name,
          system_prompt: template.description,
          output_channel: "notification",
        }),
      };
      const agent = created(
        {
          name: template.name,
          description: template.description,
          is_enabled: body.is_enabled === true,
          template: template.id,
        },
        spec,
      );
      if (!template.helpers) return { status: 201, body: listed(agent) };
      const helpers = template.helpers.map((name) =>
        created({ name, is_enabled: false }, { metadata: { name }, graph: [] }),
      );
      return {
        status: 201,
        body: { ...listed(agent), created_agents: helpers.map((helper) => helper.id) },
      };
    }),
  );
  box.route(
    "POST",
    "agents/propose",
    guarded((ctx) => {
      const body = bodyOf(ctx);
      if (String(body.description ?? "").trim().length < 8)
        return { status: 422, body: detail.text("Describe el agente con al menos una frase.") };
      return { body: state.propose(body) };
    }),
  );

  box.route(
    "GET",
    "tables/",
    guarded(() => ({
      body: [...state.tables.values()].map((t) => ({
        name: t.name,
        row_count: t.rows.length,
        columns: t.columns.map((name) => ({ name })),
      })),
    })),
  );
  box.route(
    "GET",
    "tables/:name/rows",
    guarded((ctx) => {
      const table = state.tables.get(ctx.params.name);
      if (!table) return { status: 404, body: detail.text("Tabla no encontrada") };
      const limit = Number(ctx.query.get("limit") ?? 50);
      const offset = Number(ctx.query.get("offset") ?? 0);
      if (!Number.isInteger(limit) || limit < 1 || !Number.isInteger(offset) || offset < 0)
        return { status: 422, body: detail.text("limit y offset inválidos") };
      const order = ctx.query.get("order_by") ?? "";
      const column = order.replace(/^-/, "");
      if (order && !table.columns.includes(column))
        return { status: 422, body: detail.text(`Columna desconocida: ${column}`) };
      const rows = [...table.rows];
      if (column) {
        rows.sort((a, b) => compare(a[column], b[column]));
        if (order.startsWith("-")) rows.reverse();
      }
      return {
        body: {
          columns: table.columns,
          rows: rows.slice(offset, offset + limit),
          total: rows.length,
        },
      };
    }),
  );
  box.route(
    "GET",
    "tables/:name/export",
    guarded((ctx) => {
      const table = state.tables.get(ctx.params.name);
      if (!table) return { status: 404, body: detail.text("Tabla no encontrada") };
      const format = ctx.query.get("format");
      if (format !== "csv" && format !== "xlsx")
        return { status: 422, body: detail.text("Formato no válido") };
      const stamp = new Date(box.clock.now()).toISOString().slice(0, 10);
      const file = `${table.name.replace(/[^\w.-]+/g, "_")}_${stamp}.${format}`;
      return {
        headers: {
          "Content-Type":
            format === "csv"
              ? "text/csv; charset=utf-8"
              : "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
          "Content-Disposition": `attachment; filename="${file}"`,
        },
        // The fake box's spreadsheet is the same text; only its name and type say otherwise.
        chunks: [csvOf(table)],
      };
    }),
  );
  box.route(
    "DELETE",
    "tables/:name",
    guarded((ctx) => {
      if (!state.tables.delete(ctx.params.name))
        return { status: 404, body: detail.text("Tabla no encontrada") };
      return { status: 204 };
    }),
  );
}

/** Adds a table the agents filled. */
export function seedTable(box: FakeBox, table: FakeTable): FakeTable {
  classicAgentsControls(box).tables.set(table.name, table);
  return table;
}

/** Adds a flat agent with its rebuilt two-step spec. */
export function seedFlatAgent(
  box: FakeBox,
  agents: AgentsControls,
  fields: Record<string, unknown> & { id: string; name: string },
): FakeAgent {
  const at = new Date(box.clock.now()).toISOString();
  const agent: FakeAgent = {
    ...FLAT_DEFAULTS,
    description: "",
    created_at: at,
    updated_at: at,
    version: 1,
    ...fields,
    spec: flatSpec({ ...FLAT_DEFAULTS, ...fields }),
  };
  agents.agents.set(agent.id, agent);
  return agent;
}

/** The classic tab's demo: flat agents in each state beside the spec agents, and two tables. */
export function seedClassicDemo(box: FakeBox): void {
  const agents = agentsControls(box);
  const ago = (minutes: number) => new Date(box.clock.now() - minutes * 60_000).toISOString();
  seedFlatAgent(box, agents, {
    id: "a1c3e5f7-0001-demo",
    name: "Resumen matutino",
    description: "Te lee las noticias y tu agenda cada mañana.",
    icon: "sparkles",
    color: "#8b5cf6",
    trigger_type: "scheduled",
    cron_expression: "0 8 * * 1-5",
    system_prompt: "Resume en cinco frases las noticias del día y la agenda de hoy.",
    output_channel: "voice",
    tools_enabled: ["web_fetch"],
    run_count: 12,
    last_run_at: ago(95),
    created_at: ago(5000),
  });
  seedFlatAgent(box, agents, {
    id: "b2d4f6a8-0002-demo",
    name: "Vigilante de la CPU",
    description: "Avisa cuando el servidor se calienta.",
    icon: "activity",
    color: "#ef4444",
    trigger_type: "event",
    event_source: "system",
    event_config: { metric: "cpu_usage", threshold: "90", cooldown: "15" },
    system_prompt: "Explica en una frase qué proceso carga la CPU.",
    output_channel: "notification",
    is_enabled: false,
    created_at: ago(4000),
  });
  seedFlatAgent(box, agents, {
    id: "c3e5a7b9-0003-demo",
    name: "Correo de facturas",
    description: "Resume las facturas que llegan por correo.",
    icon: "mail",
    color: "#10b981",
    trigger_type: "event",
    event_source: "email",
    event_config: {
      imap_server: "imap.ejemplo.mx",
      imap_port: "993",
      email_user: "facturas@ejemplo.mx",
      email_password: "contraseña-de-aplicación",
      subject_filter: "Factura",
    },
    system_prompt: "Extrae el total y el proveedor de cada factura.",
    status: "error",
    error_count: 2,
    run_count: 7,
    last_run_at: ago(60 * 26),
    last_error: "IMAP: la conexión tardó demasiado.",
    created_at: ago(3000),
  });
  seedFlatAgent(box, agents, {
    id: "d4f6b8c0-0004-demo",
    name: "Clima cada media hora",
    description: "",
    icon: "globe",
    trigger_type: "continuous",
    interval_minutes: 30,
    system_prompt: "Di el clima actual de la ciudad en una línea.",
    created_at: ago(2000),
  });
  const products = ["Café", "Pan", "Leche", "Huevos", "Queso", "Fruta"];
  seedTable(box, {
    name: "pedidos",
    columns: ["folio", "cliente", "producto", "total", "detalle"],
    rows: Array.from({ length: 120 }, (_, i) => ({
      folio: i + 1,
      cliente: `Cliente ${String.fromCharCode(65 + (i % 26))}`,
      producto: products[i % products.length],
      total: ((i * 37) % 500) + 25,
      detalle: { cantidad: (i % 4) + 1, nota: i % 5 === 0 ? "<b>urgente</b>" : "" },
    })),
  });
  seedTable(box, { name: "contactos", columns: ["nombre", "telefono"], rows: [] });
}
