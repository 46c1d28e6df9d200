// What happens to the fake box's agents after they exist: their runs with step traces, approvals
// (with items left out), ratings, runs turned into tests, test passes, spec versions, prompt
// suggestions, kill, the pause of every agent, usage and per-version metrics. Scenes seed runs with
// `seedRun`; `seedWaitingRun` also pushes "agent.waiting_approval" on the notifications sockets.
import { detail, isAnswer, requireUser, type FakeBox, type RouteHandler } from "../server";
import { agentsControls, type FakeAgent } from "./agents";
import { bodyOf } from "./shell";

export type FakeRunRecord = Record<string, unknown> & {
  id: string;
  agent_id: string;
  status: string;
};

export interface FakeVersion {
  version: number;
  spec: Record<string, unknown> | null;
  created_at: string;
  created_by: string;
}

export interface FakeTestResult {
  test_name: string;
  passed: boolean;
  details: Record<string, unknown>;
  tokens: number;
  duration_ms: number;
  created_at: string;
}

export interface AgentRunsControls {
  /** Every run, oldest first. */
  records: FakeRunRecord[];
  versions: Map<string, FakeVersion[]>;
  /** Past test results per agent, newest first. */
  testRuns: Map<string, FakeTestResult[]>;
  paused: boolean;
  features: string[];
  /** Fields laid over an agent's computed usage. */
  usage: Map<string, Record<string, unknown>>;
  /** An agent's metrics answer in place of the computed one. */
  metrics: Map<string, unknown[]>;
}

const controls = new WeakMap<FakeBox, AgentRunsControls>();

export function agentRunsControls(box: FakeBox): AgentRunsControls {
  let found = controls.get(box);
  if (!found) {
    found = {
      records: [],
      versions: new Map(),
      testRuns: new Map(),
      paused: false,
      features: ["dry_run", "policy_approval", "approve_exclude", "mcp_approval", "secrets"],
      usage: new Map(),
      metrics: new Map(),
    };
    controls.set(box, found);
  }
  return found;
}

const iso = (box: FakeBox, offsetMs = 0) => new Date(box.clock.now() + offsetMs).toISOString();

/** Writes down a version of an agent's spec, as each save does. */
export function recordVersion(box: FakeBox, agent: FakeAgent, createdBy: string): void {
  const versions = agentRunsControls(box).versions;
  const list = versions.get(agent.id) ?? [];
  list.unshift({
    version: agent.version,
    spec: agent.spec,
    created_at: agent.updated_at,
    created_by: createdBy,
  });
  versions.set(agent.id, list);
}

/** Adds a run (a finished manual run unless told otherwise) and gives it. */
export function seedRun(
  box: FakeBox,
  run: Partial<FakeRunRecord> & { id: string; agent_id: string },
): FakeRunRecord {
  const agent = agentsControls(box).agents.get(run.agent_id);
  const record: FakeRunRecord = {
    agent_name: agent?.name ?? run.agent_id,
    status: "success",
    trigger: "manual",
    input_text: "",
    output_text: "",
    error: "",
    started_at: iso(box, -60_000),
    finished_at: iso(box, -58_000),
    duration_ms: 2000,
    spec_version: agent?.version ?? 1,
    rating: null,
    rating_note: "",
    logs: [],
    node_runs: [],
    ...run,
  };
  agentRunsControls(box).records.push(record);
  return record;
}

/** Adds a run waiting at an approval step and tells the sockets about it. */
export function seedWaitingRun(
  box: FakeBox,
  run: Partial<FakeRunRecord> & { id: string; agent_id: string; waiting_node: string },
): FakeRunRecord {
  const record = seedRun(box, {
    status: "waiting_approval",
    finished_at: "",
    duration_ms: null,
    ...run,
  });
  box.notify({
    type: "agent.waiting_approval",
    title: "Un agente espera tu aprobación",
    content: `«${String(record.agent_name)}» espera en ${run.waiting_node}`,
    run_id: record.id,
    agent_id: record.agent_id,
  });
  return record;
}

/** A run as the lists give it: the step trace only comes with the detail. */
function withoutTrace(run: FakeRunRecord): Record<string, unknown> {
  const listed: Record<string, unknown> = { ...run };
  delete listed.node_runs;
  return listed;
}

/** The one list-valued entry of a pending input, as the approval's items. */
function pendingItems(pending: unknown): unknown[] | null {
  if (!pending || typeof pending !== "object") return null;
  const lists = Object.entries(pending).filter(
    ([key, value]) => !["antes_de", "paso", "motivo"].includes(key) && Array.isArray(value),
  );
  return lists.length === 1 ? (lists[0][1] as unknown[]) : null;
}

function testOutcome(test: Record<string, unknown>, spec: Record<string, unknown>) {
  const input = (test.input ?? {}) as Record<string, unknown>;
  const text = String(input.input_text ?? "");
  // The fake model fails any test whose input asks it to.
  const passed = !text.includes("falla");
  const expectations = (test.expect ?? { $output: { not_empty: true } }) as Record<
    string,
    Record<string, unknown>
  >;
  const checks = Object.entries(expectations).flatMap(([target, wanted]) =>
    Object.entries(wanted ?? {}).map(([check, expected]) => ({
      target,
      check,
      expected,
      passed,
      reason: passed ? "" : "la salida no cumple",
      actual: passed ? `Listo: ${text}` : "",
    })),
  );
  const graph = Array.isArray(spec.graph) ? (spec.graph as Record<string, unknown>[]) : [];
  const dryRunNodes = graph
    .filter((step) => /^(notify\.|document\.|table\.|hilo\.)/.test(String(step.node)))
    .map((step) => String(step.id));
  return { passed, details: { checks, dry_run_nodes: dryRunNodes, error: "" } };
}

const isToday = (box: FakeBox, at: unknown) =>
  typeof at === "string" && at.slice(0, 10) === iso(box).slice(0, 10);

function traceTokens(run: FakeRunRecord): number {
  const trace = Array.isArray(run.node_runs) ? (run.node_runs as Record<string, unknown>[]) : [];
  return trace.reduce((sum, step) => sum + (typeof step.tokens === "number" ? step.tokens : 0), 0);
}

function computedMetrics(runs: FakeRunRecord[]): unknown[] {
  const byVersion = new Map<number | null, FakeRunRecord[]>();
  for (const run of runs.filter((r) => r.trigger !== "test")) {
    const version = typeof run.spec_version === "number" ? run.spec_version : null;
    byVersion.set(version, [...(byVersion.get(version) ?? []), run]);
  }
  return [...byVersion].map(([version, list]) => {
    const up = list.filter((r) => r.rating === "up").length;
    const down = list.filter((r) => r.rating === "down").length;
    const durations = list.map((r) => Number(r.duration_ms ?? 0));
    return {
      spec_version: version,
      runs: list.length,
      success_pct: Math.round(
        (list.filter((r) => r.status === "success").length / list.length) * 100,
      ),
      rating_up: up,
      rating_down: down,
      rating_up_pct: up + down > 0 ? Math.round((up / (up + down)) * 100) : null,
      tokens_avg: Math.round(list.reduce((s, r) => s + traceTokens(r), 0) / list.length),
      duration_ms_avg: Math.round(durations.reduce((a, b) => a + b, 0) / list.length),
      tests_passed: null,
      tests_total: null,
    };
  });
}

export function installAgentRunRoutes(
  box: FakeBox,
  agents: Map<string, FakeAgent>,
  saveSpec: (agent: FakeAgent, spec: Record<string, unknown>, by: string) => FakeAgent,
): void {
  const state = agentRunsControls(box);
  const guarded =
    (answer: RouteHandler): RouteHandler =>
    (ctx) => {
      const claims = requireUser(ctx);
      return isAnswer(claims) ? claims : answer(ctx);
    };
  const notFound = { status: 404, body: detail.text("Agente no encontrado") };
  const runNotFound = { status: 404, body: detail.text("Ejecución no encontrada") };
  const findRun = (agentId: string, runId: string) =>
    state.records.find((r) => r.agent_id === agentId && r.id === runId);
  const agentRuns = (agentId: string) => state.records.filter((r) => r.agent_id === agentId);

  box.route(
    "GET",
    "agents/:id/runs",
    guarded((ctx) => {
      if (!agents.has(ctx.params.id)) return notFound;
      const limit = Number(ctx.query.get("limit") ?? 20);
      const offset = Number(ctx.query.get("offset") ?? 0);
      const newest = agentRuns(ctx.params.id).reverse();
      return {
        body: {
          runs: newest.slice(offset, offset + limit).map(withoutTrace),
          total: newest.length,
        },
      };
    }),
  );

  box.route(
    "GET",
    "agents/:id/runs/:runId",
    guarded((ctx) => {
      const run = findRun(ctx.params.id, ctx.params.runId);
      return run ? { body: run } : runNotFound;
    }),
  );

  box.route(
    "POST",
    "agents/:id/runs/:runId/approve",
    guarded((ctx) => {
      const run = findRun(ctx.params.id, ctx.params.runId);
      if (!run) return runNotFound;
      if (run.status !== "waiting_approval")
        return { status: 409, body: detail.text("La ejecución no espera aprobación") };
      const body = bodyOf(ctx);
      if (typeof body.approved !== "boolean")
        return { status: 422, body: detail.text("approved must be a boolean") };
      const exclude = body.exclude ?? [];
      if (!Array.isArray(exclude) || !exclude.every((i) => Number.isInteger(i)))
        return { status: 422, body: detail.text("exclude must be a list of indexes") };
      const finished = { finished_at: iso(box), waiting_node: "", pending_input: null };
      if (!body.approved) {
        Object.assign(run, finished, { status: "cancelled", cancel_reason: "rechazada" });
        return { body: withoutTrace(run) };
      }
      const items = pendingItems(run.pending_input);
      const kept = items ? items.filter((_, i) => !exclude.includes(i)) : null;
      if (kept && kept.length === 0) {
        Object.assign(run, finished, { status: "error", error: "No quedó nada que mandar" });
      } else {
        const sent = kept ? `${kept.length} de ${items?.length}` : "todo";
        Object.assign(run, finished, { status: "success", output_text: `Mandé ${sent}.` });
      }
      return { body: withoutTrace(run) };
    }),
  );

  box.route(
    "POST",
    "agents/:id/runs/:runId/feedback",
    guarded((ctx) => {
      const run = findRun(ctx.params.id, ctx.params.runId);
      if (!run) return runNotFound;
      const { rating, note } = bodyOf(ctx);
      if (rating !== "up" && rating !== "down")
        return { status: 422, body: detail.text("rating must be up or down") };
      if (note !== null && note !== undefined && typeof note !== "string")
        return { status: 422, body: detail.text("note must be a text or null") };
      run.rating = rating;
      run.rating_note = note ?? "";
      return { body: { rating, rating_note: run.rating_note } };
    }),
  );

  box.route(
    "POST",
    "agents/:id/runs/:runId/to-test",
    guarded((ctx) => {
      const agent = agents.get(ctx.params.id);
      const run = findRun(ctx.params.id, ctx.params.runId);
      if (!agent || !run) return runNotFound;
      if (!agent.spec) return { status: 409, body: detail.text("El agente no tiene spec") };
      const { name, expect } = bodyOf(ctx);
      if (typeof name !== "string" || name.trim() === "")
        return { status: 422, body: detail.text("name is required") };
      const tests = Array.isArray(agent.spec.tests)
        ? (agent.spec.tests as Record<string, unknown>[])
        : [];
      if (tests.some((t) => t.name === name))
        return { status: 409, body: detail.text(`Ya hay una prueba «${name}»`) };
      const test = {
        name,
        input: { input_text: run.input_text ?? "" },
        expect: expect ?? { $output: { not_empty: true } },
      };
      const saved = saveSpec(agent, { ...agent.spec, tests: [...tests, test] }, `to-test:${name}`);
      return { body: { name, spec_version: saved.version } };
    }),
  );

  box.route(
    "GET",
    "agents/:id/runs/:runId/export",
    guarded((ctx) => {
      const run = findRun(ctx.params.id, ctx.params.runId);
      if (!run) return runNotFound;
      const format = ctx.query.get("format");
      if (format !== "json" && format !== "md")
        return { status: 422, body: detail.text("format must be json or md") };
      const text =
        format === "json"
          ? JSON.stringify(run, null, 2)
          : `# Auditoría de la ejecución ${run.id}\n\n- Agente: ${String(run.agent_name)}\n- Estado: ${run.status}\n- Entrada: ${String(run.input_text)}\n- Salida: ${String(run.output_text)}\n`;
      return {
        headers: {
          "Content-Type": format === "json" ? "application/json" : "text/markdown; charset=utf-8",
          "Content-Disposition": `attachment; filename="auditoria-${run.id}.${format}"`,
        },
        chunks: [text],
      };
    }),
  );

  box.route(
    "GET",
    "agents/:id/tests",
    guarded((ctx) => {
      const agent = agents.get(ctx.params.id);
      if (!agent) return notFound;
      const tests = Array.isArray(agent.spec?.tests) ? agent.spec.tests : [];
      return { body: { tests, runs: state.testRuns.get(agent.id) ?? [] } };
    }),
  );

  box.route(
    "POST",
    "agents/:id/tests/run",
    guarded((ctx) => {
      const agent = agents.get(ctx.params.id);
      if (!agent) return notFound;
      const spec = agent.spec ?? {};
      const all = Array.isArray(spec.tests) ? (spec.tests as Record<string, unknown>[]) : [];
      const { names } = bodyOf(ctx);
      if (names !== undefined && !Array.isArray(names))
        return { status: 422, body: detail.text("names must be a list") };
      const chosen = names ? all.filter((t) => names.includes(t.name)) : all;
      const results = chosen.map((test) => ({
        name: String(test.name),
        ...testOutcome(test, spec),
        tokens: 40,
        duration_ms: 300,
      }));
      const history = state.testRuns.get(agent.id) ?? [];
      state.testRuns.set(agent.id, [
        ...results.map((r) => ({
          test_name: r.name,
          passed: r.passed,
          details: r.details,
          tokens: r.tokens,
          duration_ms: r.duration_ms,
          created_at: iso(box),
        })),
        ...history,
      ]);
      return {
        body: {
          results: results.map((r) => ({ ...r, dry_run_nodes: r.details.dry_run_nodes })),
          passed: results.filter((r) => r.passed).length,
          total: results.length,
        },
      };
    }),
  );

  box.route(
    "GET",
    "agents/:id/versions",
    guarded((ctx) =>
      agents.has(ctx.params.id) ? { body: state.versions.get(ctx.params.id) ?? [] } : notFound,
    ),
  );

  box.route(
    "POST",
    "agents/:id/suggest-prompt",
    guarded((ctx) => {
      const agent = agents.get(ctx.params.id);
      if (!agent) return notFound;
      const graph = Array.isArray(agent.spec?.graph)
        ? (agent.spec.graph as Record<string, unknown>[])
        : [];
      const step = graph.find((s) => s.id === bodyOf(ctx).node_id);
      if (!step || !String(step.node).startsWith("llm."))
        return { status: 404, body: detail.text("Paso llm no encontrado") };
      const config = (step.config ?? {}) as Record<string, unknown>;
      const field =
        typeof config.prompt === "string" && !config.system_prompt ? "prompt" : "system_prompt";
      const rated = agentRuns(agent.id).filter((r) => r.rating === "down").length;
      return {
        body: {
          new_prompt: `${String(config[field] ?? "")}\nResponde con datos concretos y en pocas líneas.`,
          rationale: "Las ejecuciones con pulgar abajo pedían respuestas más concretas.",
          field,
          examples_used: rated,
        },
      };
    }),
  );

  box.route(
    "POST",
    "agents/:id/kill",
    guarded((ctx) => {
      const agent = agents.get(ctx.params.id);
      if (!agent) return notFound;
      const running = agentRuns(agent.id).filter((r) => r.status === "running");
      for (const run of running)
        Object.assign(run, {
          status: "cancelled",
          cancel_reason: "detenido",
          cancelled_at: iso(box),
        });
      agents.set(agent.id, { ...agent, is_enabled: false });
      return { body: { runs_in_flight: running.length } };
    }),
  );

  box.route(
    "GET",
    "agents/:id/usage",
    guarded((ctx) => {
      const agent = agents.get(ctx.params.id);
      if (!agent) return notFound;
      const runs = agentRuns(agent.id);
      const today = runs.filter((r) => isToday(box, r.started_at));
      const week: Record<string, number> = {};
      for (const run of runs) week[run.status] = (week[run.status] ?? 0) + 1;
      return {
        body: {
          tokens_today: today.reduce((sum, r) => sum + traceTokens(r), 0),
          budget: { daily_max_tokens: 20_000 },
          runs_today: today.length,
          priority: "normal",
          window: "",
          approval_timeout_hours:
            typeof agent.approval_timeout_hours === "number" ? agent.approval_timeout_hours : 72,
          pending_events: 0,
          runs_7d: week,
          ...state.usage.get(agent.id),
        },
      };
    }),
  );

  box.route(
    "GET",
    "agents/:id/metrics",
    guarded((ctx) => {
      const agent = agents.get(ctx.params.id);
      if (!agent) return notFound;
      return {
        body: { versions: state.metrics.get(agent.id) ?? computedMetrics(agentRuns(agent.id)) },
      };
    }),
  );

  // After "agents/:id": later routes win, so these fixed paths are not read as an id.
  box.route(
    "GET",
    "agents/runs",
    guarded((ctx) => {
      const status = ctx.query.get("status");
      const limit = Number(ctx.query.get("limit") ?? 100);
      const runs = state.records
        .filter((r) => !status || r.status === status)
        .reverse()
        .slice(0, limit)
        .map(withoutTrace);
      return { body: { runs, count: runs.length } };
    }),
  );

  box.route(
    "GET",
    "agents/usage",
    guarded(() => {
      const today = state.records.filter((r) => isToday(box, r.started_at));
      return {
        body: {
          tokens_today: today.reduce((sum, r) => sum + traceTokens(r), 0),
          runs_today: today.length,
          waiting_approval: state.records.filter((r) => r.status === "waiting_approval").length,
          paused: state.paused,
          features: state.features,
        },
      };
    }),
  );

  for (const [path, paused] of [
    ["agents/pause-all", true],
    ["agents/resume-all", false],
  ] as const)
    box.route(
      "POST",
      path,
      guarded(() => {
        state.paused = paused;
        return { status: 204 };
      }),
    );
}

/** The demo agents and their runs: a traced run with a map and a child run, and two approvals. */
export function seedRunsDemo(box: FakeBox): void {
  const minutesAgo = (m: number) => iso(box, -m * 60_000);
  const spec = {
    apiVersion: "velmora/v1",
    kind: "Agent",
    metadata: {
      name: "Resumen de correos",
      annotations: {
        receta: JSON.stringify({ enviar: "Manda el resumen por Telegram a tus contactos" }),
      },
    },
    trigger: { type: "manual" },
    graph: [
      {
        id: "resumir",
        node: "llm.chat",
        in: { task: "$inputs.input_text" },
        config: { system_prompt: "Resume los correos en tres líneas." },
      },
      { id: "cada", node: "map", in: { items: "$resumir.text" }, config: {} },
      { id: "avisar", node: "agent.call", in: { text: "$resumir.text" }, config: {} },
      { id: "enviar", node: "notify.telegram", in: { text: "$resumir.text" }, config: {} },
    ],
  };
  const agents = agentsControls(box).agents;
  const first: FakeAgent = {
    id: "resumen",
    name: "Resumen de correos",
    description: "Resume los correos del día.",
    spec: { ...spec, graph: spec.graph.slice(0, 1) },
    version: 1,
    created_at: minutesAgo(600),
    updated_at: minutesAgo(600),
    approval_timeout_hours: 72,
  };
  agents.set(first.id, first);
  recordVersion(box, first, "template:resumen");
  const current: FakeAgent = { ...first, spec, version: 2, updated_at: minutesAgo(300) };
  agents.set(current.id, current);
  recordVersion(box, current, "web");
  agents.set("avisos", {
    id: "avisos",
    name: "Avisos a la familia",
    description: "Avisa a la familia por Telegram.",
    spec: { metadata: { name: "Avisos a la familia" }, graph: [] },
    version: 1,
    created_at: minutesAgo(900),
    updated_at: minutesAgo(900),
  });
  seedRun(box, {
    id: "hijo-7f3a9c21",
    agent_id: "avisos",
    trigger: "agent",
    parent_run_id: "r-5c2e8d10",
    input_text: "Tres correos nuevos",
    output_text: "Avisé a la familia.",
    started_at: minutesAgo(119),
    node_runs: [
      {
        id: "h1",
        node_id: "mandar",
        node_type: "notify.telegram",
        status: "success",
        duration_ms: 240,
        input: { text: "Tres correos nuevos" },
        output: { delivered: true },
      },
    ],
  });
  seedRun(box, {
    id: "r-5c2e8d10",
    agent_id: "resumen",
    input_text: "Resume mis correos de hoy",
    output_text: "Tres correos: la factura, la reunión del lunes y un saludo de Luis.",
    started_at: minutesAgo(120),
    duration_ms: 5400,
    spec_version: 2,
    logs: [
      { ts: minutesAgo(120), level: "info", msg: "Empieza la ejecución" },
      { ts: minutesAgo(119), level: "success", msg: "Terminó bien" },
    ],
    node_runs: [
      {
        id: "n1",
        node_id: "resumir",
        node_type: "llm.chat",
        status: "success",
        duration_ms: 3200,
        tokens: 850,
        input: { task: "Resume mis correos de hoy" },
        output: { text: "Tres correos: la factura, la reunión del lunes y un saludo de Luis." },
        logs: [{ ts: minutesAgo(120), level: "info", msg: "Modelo local: 850 tokens" }],
      },
      {
        id: "n2",
        node_id: "cada[0].limpiar",
        node_type: "transform",
        status: "success",
        duration_ms: 12,
        output: { value: "la factura" },
      },
      {
        id: "n3",
        node_id: "cada[1].limpiar",
        node_type: "transform",
        status: "success",
        duration_ms: 9,
        output: { value: "la reunión" },
      },
      { id: "n4", node_id: "cada", node_type: "map", status: "success", duration_ms: 30 },
      {
        id: "n5",
        node_id: "avisar",
        node_type: "agent.call",
        status: "success",
        duration_ms: 900,
        output: { agent_id: "avisos", run_id: "hijo-7f3a9c21", status: "success", tainted: true },
      },
      {
        id: "n6",
        node_id: "enviar",
        node_type: "notify.telegram",
        status: "skipped",
        duration_ms: 0,
        input: "<b>no es HTML</b>",
      },
    ],
  });
  seedRun(box, {
    id: "r-0a11b7e4",
    agent_id: "resumen",
    status: "error",
    input_text: "",
    error: "tool.http: boom",
    started_at: minutesAgo(60),
    duration_ms: 800,
    spec_version: 2,
    rating: "down",
    rating_note: "No trajo nada",
  });
  seedRun(box, {
    id: "c-vencida1",
    agent_id: "avisos",
    status: "cancelled",
    cancel_reason: "aprobación vencida",
    started_at: minutesAgo(80 * 60),
    cancelled_at: minutesAgo(8 * 60),
  });
  seedRun(box, {
    id: "w-3d9e0f55",
    agent_id: "resumen",
    status: "waiting_approval",
    waiting_node: "enviar__aprobacion",
    started_at: minutesAgo(30),
    finished_at: "",
    duration_ms: null,
    pending_input: { antes_de: "enviar", paso: "enviar", texto: "Tres correos nuevos hoy." },
    node_runs: [
      {
        id: "w1",
        node_id: "enviar__aprobacion",
        node_type: "approval",
        status: "waiting",
        output: { texto: "Tres correos nuevos hoy." },
      },
    ],
  });
  seedRun(box, {
    id: "w-81b2c4aa",
    agent_id: "avisos",
    status: "waiting_approval",
    waiting_node: "aprobar",
    started_at: minutesAgo(20),
    finished_at: "",
    duration_ms: null,
    pending_input: {
      motivo: "sale de tu casa",
      mensajes: [
        { para: "Ana", texto: "Hoy llegó la factura de la luz." },
        { para: "Luis", texto: "La reunión es el lunes a las 10." },
        { to: "sofia@example.com", body: "Un saludo de parte de Luis." },
      ],
    },
  });
}
