// The agents' spec routes: the step, source and tool catalogues, spec validation, agents of the
// spec model kept per box with a version that each PUT bumps, and runs that record their bodies.
// Validation answers per call through `box.script("POST", "agents/validate-spec", …)` (warnings,
// a 422 with issues, a 500, a delay); by default it answers {warnings: []}.
import { detail, isAnswer, requireUser, type FakeBox, type RouteHandler } from "../server";
import { installAgentPublicationRoutes } from "./agentPublication";
import { agentRunsControls, installAgentRunRoutes, recordVersion } from "./agentRuns";
import { installClassicAgentRoutes } from "./agentsClassic";
import { installAgentV3Routes } from "./agentsV3";
import { bodyOf } from "./shell";

export interface FakeAgent {
  id: string;
  name: string;
  description: string;
  spec: Record<string, unknown> | null;
  version: number;
  updated_at: string;
  created_at: string;
  [key: string]: unknown;
}

export interface FakeRun {
  agentId: string;
  body: Record<string, unknown>;
}

export interface AgentsControls {
  agents: Map<string, FakeAgent>;
  runs: FakeRun[];
  /** What the next runs answer; by default a finished run that echoes its input. */
  runAnswer: (run: FakeRun) => Record<string, unknown>;
}

const controls = new WeakMap<FakeBox, AgentsControls>();

export function agentsControls(box: FakeBox): AgentsControls {
  const found = controls.get(box);
  if (!found) throw new Error("the agents routes are not installed on this box");
  return found;
}

export const NODE_TYPES = [
  {
    name: "llm.chat",
    kind: "llm",
    description: "Responde con el modelo local.",
    required_inputs: ["task"],
    allowed_inputs: ["task", "context"],
    required_config: ["system_prompt"],
    outputs: ["text"],
    open_outputs: false,
    public: false,
    effect: false,
    writes: false,
  },
  {
    name: "approval",
    kind: "control",
    description: "Espera que el dueño apruebe.",
    required_inputs: [],
    required_config: [],
    outputs: ["approved"],
    open_outputs: false,
  },
  {
    name: "tool.web_fetch",
    kind: "tool",
    description: "Trae una página web.",
    required_inputs: ["url"],
    required_config: [],
    outputs: [],
    open_outputs: true,
    public: true,
  },
  {
    name: "notify.telegram",
    kind: "output",
    description: "Manda un mensaje por Telegram.",
    required_inputs: ["text"],
    allowed_inputs: ["text", "title"],
    required_config: [],
    outputs: ["sent"],
    open_outputs: false,
    effect: true,
  },
  {
    name: "notify.file",
    kind: "output",
    description: "Escribe un archivo en Mi Nube.",
    required_inputs: ["text"],
    allowed_inputs: ["text"],
    required_config: ["path"],
    outputs: ["rel_path"],
    open_outputs: false,
    writes: true,
  },
];

export const SOURCE_TYPES = [
  { name: "cloud_folder", description: "Carpeta de Mi Nube.", required_config: ["path"] },
  { name: "rag_collection", description: "Colección RAG.", required_config: ["collection"] },
];

export const TOOLS = {
  web_fetch: { label: "Leer web", description: "Trae una página web.", icon: "globe" },
};

/** Adds an agent of the spec model (or without a spec, for `null`) and gives it. */
export function seedAgent(
  box: FakeBox,
  agent: Partial<FakeAgent> & { id: string; name: string },
): FakeAgent {
  const at = new Date(box.clock.now()).toISOString();
  const seeded: FakeAgent = {
    description: "",
    spec: null,
    version: 1,
    created_at: at,
    updated_at: at,
    ...agent,
  };
  agentsControls(box).agents.set(seeded.id, seeded);
  if (seeded.spec) recordVersion(box, seeded, "web");
  return seeded;
}

export function installAgentRoutes(box: FakeBox): void {
  const state: AgentsControls = {
    agents: new Map(),
    runs: [],
    runAnswer: (run) => ({
      status: "completed",
      output: `Listo: ${String(run.body.input_text ?? "")}`.trim(),
    }),
  };
  controls.set(box, state);

  function saveSpec(agent: FakeAgent, spec: Record<string, unknown>, by: string): FakeAgent {
    // A clock that did not move still gives a new stamp, so the screen sees a new version.
    const last = Date.parse(agent.updated_at);
    const at = new Date(Math.max(box.clock.now(), last + 1)).toISOString();
    const saved: FakeAgent = { ...agent, spec, version: agent.version + 1, updated_at: at };
    state.agents.set(agent.id, saved);
    recordVersion(box, saved, by);
    return saved;
  }

  const guarded =
    (answer: RouteHandler): RouteHandler =>
    (ctx) => {
      const claims = requireUser(ctx);
      return isAnswer(claims) ? claims : answer(ctx);
    };

  box.route(
    "GET",
    "agents/:id",
    guarded((ctx) => {
      const agent = state.agents.get(ctx.params.id);
      return agent ? { body: agent } : { status: 404, body: detail.text("Agente no encontrado") };
    }),
  );

  box.route(
    "POST",
    "agents/:id/run",
    guarded((ctx) => {
      const agent = state.agents.get(ctx.params.id);
      if (!agent) return { status: 404, body: detail.text("Agente no encontrado") };
      if (agentRunsControls(box).paused)
        return { status: 409, body: detail.text("Los agentes están en pausa") };
      const run: FakeRun = { agentId: agent.id, body: bodyOf(ctx) };
      state.runs.push(run);
      return { body: { run_id: `run-${state.runs.length}`, ...state.runAnswer(run) } };
    }),
  );

  // After "agents/:id": later routes win, so these fixed paths are not read as an id.
  box.route(
    "GET",
    "agents/node-types",
    guarded(() => ({ body: NODE_TYPES })),
  );
  box.route(
    "GET",
    "agents/source-types",
    guarded(() => ({ body: SOURCE_TYPES })),
  );
  box.route(
    "GET",
    "agents/tools",
    guarded(() => ({ body: TOOLS })),
  );

  installAgentRunRoutes(box, state.agents, saveSpec);
  installClassicAgentRoutes(box, state, saveSpec);

  installAgentPublicationRoutes(box);

  installAgentV3Routes(box, state);
}
