// What the fake box adds for the v3 agents page: the recipes a description gives (a question
// first, then the recipe), its templates (the invoices one makes a helper agent too), runs (dry or
// not) that leave a record with a step trace, the full step catalogue, and spec validation that
// knows a file trigger needs a file input. The agents, templates, proposals and tables themselves
// are the shared routes' (agentsClassic.ts). `seedAgentsV3Demo` gives `make run` agents with
// recipes and runs.
import { detail, isAnswer, requireUser, type FakeBox, type RouteHandler } from "../server";
import { seedRun } from "./agentRuns";
import { classicAgentsControls, type FakeTable, type FakeTemplate } from "./agentsClassic";
import { NODE_TYPES, seedAgent, TOOLS, type AgentsControls, type FakeRun } from "./agents";
import { bodyOf } from "./shell";

export interface AgentsV3Controls {
  /** The one store of tables, shared with the classic tab. */
  tables: Map<string, FakeTable>;
  /** Every step type the page's recipes read, not only the editor's few. */
  fullCatalogue: boolean;
  /** A dry run's first step fails with this text. */
  dryRunError: string | null;
}

const controls = new WeakMap<FakeBox, AgentsV3Controls>();

export function agentsV3Controls(box: FakeBox): AgentsV3Controls {
  let found = controls.get(box);
  if (!found) {
    found = { tables: classicAgentsControls(box).tables, fullCatalogue: false, dryRunError: null };
    controls.set(box, found);
  }
  return found;
}

const type = (name: string, kind: string, flags: { effect?: boolean; writes?: boolean } = {}) => ({
  name,
  kind,
  description: "",
  required_inputs: [],
  required_config: [],
  outputs: ["text"],
  open_outputs: true,
  public: false,
  effect: flags.effect === true,
  writes: flags.writes === true,
});

export const V3_NODE_TYPES = [
  type("extract_text", "deterministic"),
  type("llm.structured", "llm"),
  type("table.query", "deterministic"),
  type("table.append", "output", { writes: true }),
  type("table.upsert", "output", { writes: true }),
  type("document.write", "output", { writes: true }),
  type("hilo.post", "output"),
  type("notify.log", "output"),
  type("notify.voice", "output"),
  type("notify.notification", "output"),
  type("tool.send_email", "tool", { effect: true }),
];

export const V3_TOOLS = {
  send_email: {
    label: "Mandar correo",
    description: "Manda un correo a quien digas.",
    icon: "mail",
  },
};

/** The v3 page's templates, made from the same recipes its descriptions give. */
export const V3_TEMPLATES: FakeTemplate[] = [
  {
    id: "gastos-semana",
    name: "Resumen de gastos",
    description: "Cada viernes suma lo que gastaste y te dice cómo te fue.",
    params: [
      { name: "tabla", label: "Tabla de gastos", type: "text", required: true, default: "gastos" },
      {
        name: "canal",
        label: "Dónde te lo digo",
        type: "choice",
        required: true,
        default: "telegram",
        choices: ["telegram", "voice", "mqtt"],
      },
    ],
    build: (params) => templateSpec("Resumen de gastos", "", params),
  },
  {
    id: "facturas",
    name: "Facturas que llegan",
    description: "Guarda cada factura que llega y la anota en una tabla.",
    params: [
      { name: "carpeta", label: "Carpeta", type: "text", required: true, default: "Facturas" },
    ],
    build: (params) => templateSpec("Facturas que llegan", "factura", params),
    helpers: ["Archivador de facturas"],
  },
  {
    id: "luces-mqtt",
    name: "Luces por MQTT",
    description: "Prende las luces cuando llega un aviso.",
    params: [],
    build: (params) => templateSpec("Luces por MQTT", "", params),
  },
];

function templateSpec(name: string, description: string, params: Record<string, unknown>) {
  const hints = { tabla: params.tabla, entregar_en: params.canal, folder: params.carpeta };
  return { ...proposedSpec(description, hints).spec, metadata: { name } };
}

const DEFAULT_QUESTION = {
  text: "¿Te aviso también las semanas en que no gastaste nada?",
  yes: "Sí, siempre",
  no: "Solo si gasté",
};

/** The question a proposal asks first; none once the description carries its answer. */
export function proposalQuestion(description: string) {
  const answered = description.split("\n").some((line) => line.startsWith("Respuesta a «"));
  return answered ? null : DEFAULT_QUESTION;
}

const CHANNEL_STEPS: Record<string, string> = {
  telegram: "notify.telegram",
  voice: "notify.voice",
  notification: "notify.notification",
  hilo: "hilo.post",
  chat: "hilo.post",
};

function deliveryStep(channel: string) {
  const node = CHANNEL_STEPS[channel] ?? "notify.telegram";
  return { id: "entrega", node, in: { text: "$resumen.text" }, config: {} };
}

/** The spec a description gives: invoices arrive as files, anything else is a weekly summary. */
export function proposedSpec(description: string, hints: Record<string, unknown>) {
  const text = description.toLowerCase();
  const said = (key: string) => (typeof hints[key] === "string" ? String(hints[key]) : "");
  const channel = text.includes("voz")
    ? "voice"
    : said("entregar_en") || said("channel") || "telegram";
  const table = said("tabla") || said("table");
  if (text.includes("factura"))
    return {
      name: "Facturas que llegan",
      spec: {
        apiVersion: "velmora/v1",
        kind: "Agent",
        metadata: { name: "Facturas que llegan" },
        trigger: { type: "source_event", source: "entrada" },
        inputs: [
          { name: "input_text", type: "text", required: false },
          { name: "archivo", type: "file", required: true },
        ],
        sources: [
          {
            id: "entrada",
            type: "cloud_folder",
            config: { path: said("folder") || "Documentos/Facturas" },
          },
        ],
        graph: [
          { id: "leer", node: "extract_text", in: { file: "$inputs.archivo" }, config: {} },
          {
            id: "datos",
            node: "llm.structured",
            in: { text: "$leer.text" },
            config: { prompt: "Saca el total y la fecha" },
          },
          {
            id: "anotar",
            node: "table.append",
            in: { row: "$datos.data" },
            config: { table: table || "facturas" },
          },
          { ...deliveryStep(channel), in: { text: "$datos.text" } },
        ],
      },
    };
  return {
    name: "Resumen de gastos",
    spec: {
      apiVersion: "velmora/v1",
      kind: "Agent",
      metadata: { name: "Resumen de gastos" },
      trigger: { type: "cron", cron: "0 18 * * 5" },
      graph: [
        {
          id: "revisar",
          node: "table.query",
          in: {},
          config: { table: table || "gastos", limit: 200 },
        },
        {
          id: "resumen",
          node: "llm.chat",
          in: { task: "Suma lo que gasté esta semana y dime cómo me fue", rows: "$revisar.rows" },
          config: { system_prompt: "Eres breve y claro con los números." },
        },
        deliveryStep(channel),
      ],
    },
  };
}

const DRY_TEXT = "Esta semana gastaste $1,250: 12 % menos que la pasada.";

/** What each step of a run gave: a text for the thinking steps, nothing sent when dry. */
function traceOf(spec: Record<string, unknown> | null, dry: boolean, failure: string | null) {
  const graph = Array.isArray(spec?.graph) ? (spec.graph as Record<string, unknown>[]) : [];
  return graph.map((step, i) => {
    const node = String(step.node ?? "");
    const base = {
      id: `n${i + 1}`,
      node_id: String(step.id ?? ""),
      node_type: node,
      duration_ms: 120,
    };
    if (failure !== null && i === 0) return { ...base, status: "error", error: failure };
    if (failure !== null) return { ...base, status: "skipped", duration_ms: 0 };
    const config = (step.config ?? {}) as Record<string, unknown>;
    let output: unknown = { value: "listo" };
    if (node === "extract_text") output = { text: "Factura de la luz: $450, 3 de marzo" };
    else if (node.startsWith("llm.")) output = { text: DRY_TEXT };
    else if (node === "table.append") output = { appended: 1, table: String(config.table ?? "") };
    else if (node === "table.query") output = { count: 3, rows: [{}, {}, {}] };
    else if (node.startsWith("notify.") || node === "hilo.post")
      output = dry ? { dry_run: true, text: DRY_TEXT } : { delivered: true };
    return { ...base, status: "success", output };
  });
}

/** A file trigger without a file input cannot run: the box says so before saving. */
function specIssues(spec: Record<string, unknown>) {
  const trigger = (spec.trigger ?? {}) as Record<string, unknown>;
  const inputs = Array.isArray(spec.inputs) ? (spec.inputs as Record<string, unknown>[]) : [];
  if (trigger.type === "source_event" && !inputs.some((i) => i.type === "file"))
    return [
      { code: "trigger_source_input", message: "Un disparo por archivo exige la entrada archivo." },
    ];
  return [];
}

export function installAgentV3Routes(box: FakeBox, state: AgentsControls): void {
  const v3 = agentsV3Controls(box);
  const guarded =
    (answer: RouteHandler): RouteHandler =>
    (ctx) => {
      const claims = requireUser(ctx);
      return isAnswer(claims) ? claims : answer(ctx);
    };

  // Every run leaves its record, with a step trace, so the lists and the detail show it.
  const echo = state.runAnswer;
  state.runAnswer = (run: FakeRun) => {
    const answer = echo(run);
    const agent = state.agents.get(run.agentId);
    const dry = run.body.dry_run === true;
    const failure = dry ? v3.dryRunError : null;
    const id = `run-${state.runs.length}`;
    seedRun(box, {
      id,
      agent_id: run.agentId,
      status: failure === null ? "success" : "error",
      error: failure ?? "",
      input_text: typeof run.body.input_text === "string" ? run.body.input_text : "",
      output_text: failure === null ? DRY_TEXT : "",
      started_at: new Date(box.clock.now()).toISOString(),
      finished_at: new Date(box.clock.now() + 600).toISOString(),
      duration_ms: 600,
      dry_run: dry,
      inputs: (run.body.inputs ?? null) as unknown,
      node_runs: traceOf(agent?.spec ?? null, dry, failure),
    });
    return { ...answer, id };
  };

  box.route(
    "GET",
    "agents/node-types",
    guarded(() => ({ body: v3.fullCatalogue ? [...NODE_TYPES, ...V3_NODE_TYPES] : NODE_TYPES })),
  );
  box.route(
    "GET",
    "agents/tools",
    guarded(() => ({ body: v3.fullCatalogue ? { ...TOOLS, ...V3_TOOLS } : TOOLS })),
  );

  box.route(
    "POST",
    "agents/validate-spec",
    guarded((ctx) => {
      const spec = bodyOf(ctx).spec;
      if (!spec || typeof spec !== "object" || Array.isArray(spec))
        return { status: 422, body: detail.text("spec must be an object") };
      const issues = specIssues(spec as Record<string, unknown>);
      if (issues.length > 0)
        return { status: 422, body: { detail: { message: "La receta tiene errores", issues } } };
      return { body: { warnings: [] } };
    }),
  );
}

/** A table of `n` rows made up for a scene: a date, a concept and an amount each. */
export function seedTable(
  box: FakeBox,
  name: string,
  n: number,
  columns = ["fecha", "concepto", "monto"],
) {
  const rows = Array.from({ length: n }, (_, i) => ({
    fecha: `2026-03-${String((i % 28) + 1).padStart(2, "0")}`,
    concepto: `Fila ${i + 1}`,
    monto: (i + 1) * 10,
  }));
  agentsV3Controls(box).tables.set(name, { name, columns, rows });
}

/** `make run`'s v3 agents: one weekly summary with a strip of runs, one with an error, tables. */
export function seedAgentsV3Demo(box: FakeBox): void {
  agentsV3Controls(box).fullCatalogue = true;
  const minutesAgo = (m: number) => new Date(box.clock.now() - m * 60_000).toISOString();
  const weekly = proposedSpec("", { tabla: "gastos" });
  seedAgent(box, {
    id: "gastos",
    name: "Resumen de gastos",
    description: "Cada viernes suma lo que gasté y me dice cómo me fue.",
    spec: weekly.spec,
    is_enabled: true,
  });
  const invoices = proposedSpec("factura", {});
  seedAgent(box, {
    id: "facturas",
    name: "Facturas que llegan",
    description: "Guarda cada factura que llega a Mi Nube y la anota.",
    spec: invoices.spec,
    is_enabled: true,
  });
  for (let i = 9; i >= 0; i -= 1)
    seedRun(box, {
      id: `g-${i}`,
      agent_id: "gastos",
      trigger: "cron",
      status: i === 4 ? "error" : "success",
      error: i === 4 ? "tool.table: la tabla estaba ocupada" : "",
      started_at: minutesAgo(i * 1440 + 30),
      finished_at: minutesAgo(i * 1440 + 29),
      duration_ms: 1800 + i * 40,
      output_text: DRY_TEXT,
      node_runs: traceOf(
        weekly.spec,
        false,
        i === 4 ? "tool.table: la tabla estaba ocupada" : null,
      ),
    });
  for (let i = 2; i >= 0; i -= 1)
    seedRun(box, {
      id: `f-${i}`,
      agent_id: "facturas",
      trigger: "source_event",
      status: i === 0 ? "error" : "success",
      error: i === 0 ? "ValueError: el PDF no tenía texto" : "",
      started_at: minutesAgo(i * 300 + 10),
      finished_at: minutesAgo(i * 300 + 9),
      duration_ms: 950,
      node_runs: traceOf(
        invoices.spec,
        false,
        i === 0 ? "ValueError: el PDF no tenía texto" : null,
      ),
    });
  seedTable(box, "gastos", 20);
  seedTable(box, "facturas", 3);
}
