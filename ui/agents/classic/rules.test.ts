import { describe, expect, it } from "vitest";
import type { AgentSpec } from "../spec";
import { specOf, step } from "../testSpecs";
import { readProposal, type TemplateParam } from "../records";
import { readClassicAgent } from "./records";
import {
  agentCountText,
  cellText,
  describeHints,
  eventConfigRows,
  filterAgents,
  filterCount,
  lastRunText,
  needsGraph,
  nextSort,
  orderBy,
  pagerText,
  paramError,
  preferredModel,
  proposalLine,
  runCountText,
  templateParams,
  tokensMax,
  upsertAgent,
  type SortState,
} from "./rules";
import { newWizardForm, wizardBody } from "./wizardForm";

const llm = step("a", "llm.chat");
const tell = step("b", "notify.telegram", { text: "$a.text" });

describe("needsGraph", () => {
  const withTrigger = (type: string): AgentSpec => ({ ...specOf(llm, tell), trigger: { type } });
  it.each<[string, AgentSpec | null, boolean]>([
    ["no spec: a flat agent", null, false],
    ["llm.chat then notify.telegram, manual, no sources", specOf(llm, tell), false],
    ["an empty list of sources", { ...specOf(llm, tell), sources: [] }, false],
    ["a third step", specOf(llm, tell, step("c", "notify.file")), true],
    ["a single step", specOf(llm), true],
    ["the steps reversed", specOf(tell, llm), true],
    ["a second step that is not an output", specOf(llm, step("b", "llm.chat")), true],
    [
      "a source",
      { ...specOf(llm, tell), sources: [{ id: "s", type: "cloud_folder", config: {} }] },
      true,
    ],
    ["a chat trigger", withTrigger("chat"), true],
    ["a source_event trigger", withTrigger("source_event"), true],
    ["an http trigger", withTrigger("http"), true],
    ["a schedule trigger", withTrigger("schedule"), false],
  ])("%s", (_, spec, expected) => {
    expect(needsGraph(spec)).toBe(expected);
  });
});

const param = (type: string, over: Partial<TemplateParam> = {}): TemplateParam => ({
  name: "p",
  label: "P",
  type,
  required: false,
  default: "",
  choices: [],
  ...over,
});

describe("paramError", () => {
  it.each<[string, TemplateParam, string, string | null]>([
    [
      "an empty required value",
      param("string", { required: true }),
      "  ",
      "Este campo es obligatorio.",
    ],
    ["an empty optional value", param("int"), "", null],
    ["a line break", param("string"), "a\nb", "No admite saltos de línea."],
    ["an int", param("int"), " -12 ", null],
    ["a decimal for an int", param("int"), "1.5", "Debe ser un número entero."],
    ["a cron of 5 fields", param("cron"), "0  7 * * 1", null],
    [
      "a cron of 4 fields",
      param("cron"),
      "0 7 * *",
      "Un cron tiene 5 campos (min hora día mes día-semana).",
    ],
    ["a folder going up", param("folder"), "../x", 'Ruta relativa de Mi Nube sin "..".'],
    ["an absolute folder", param("folder"), "/x", 'Ruta relativa de Mi Nube sin "..".'],
    ["a folder going up inside", param("folder"), "a/../b", 'Ruta relativa de Mi Nube sin "..".'],
    ["a folder with a stray sign", param("folder"), "a;b", 'Ruta relativa de Mi Nube sin "..".'],
    ["a folder of every allowed sign", param("folder"), "a b-c_d.e/f", null],
    ["a folder with accents", param("folder"), "Facturación/Año", null],
    ["a table name", param("table"), "mis pedidos_2", null],
    [
      "a table name with a slash",
      param("table"),
      "a/b",
      "Solo letras, números, guiones y espacios (máx. 64).",
    ],
    [
      "a column of 65 characters",
      param("column"),
      "x".repeat(65),
      "Solo letras, números, guiones y espacios (máx. 64).",
    ],
    ["a listed choice", param("choice", { choices: ["MXN", "USD"] }), "USD", null],
    [
      "an unlisted choice",
      param("choice", { choices: ["MXN", "USD"] }),
      "EUR",
      "Debe ser uno de: MXN, USD.",
    ],
    ["a channel", param("channel"), "telegram", null],
    ["an unknown channel", param("channel"), "fax", "Canal no válido."],
    ["a window past midnight", param("window"), "22:00-06:00", null],
    ["a window at 24:00", param("window"), "24:00-06:00", "Formato HH:MM-HH:MM."],
  ])("%s", (_, p, value, expected) => {
    expect(paramError(p, value)).toBe(expected);
  });

  it("sends every given value, and the required and window parameters even when empty", () => {
    const params = [
      param("string", { name: "nombre", required: true }),
      param("window", { name: "ventana" }),
      param("channel", { name: "canal" }),
      param("int", { name: "max" }),
    ];
    expect(templateParams(params, { nombre: "", canal: "", max: " 3 " })).toEqual({
      nombre: "",
      ventana: "",
      max: "3",
    });
  });
});

describe("the wizard's body", () => {
  const base = { ...newWizardForm(), name: " Diario ", system_prompt: " Hola " };
  it.each([
    [
      "scheduled without a cron",
      { trigger_type: "scheduled" as const, cron_expression: "  " },
      { cron_expression: null, interval_minutes: null, event_source: null, event_config: {} },
    ],
    [
      "scheduled",
      { trigger_type: "scheduled" as const, cron_expression: " 0 8 * * * " },
      { cron_expression: "0 8 * * *", interval_minutes: null },
    ],
    [
      "continuous, a cron left from before",
      { trigger_type: "continuous" as const, cron_expression: "0 8 * * *", interval_minutes: 5 },
      { cron_expression: null, interval_minutes: 5, event_topic: null },
    ],
    [
      "an MQTT event",
      { trigger_type: "event" as const, event_config: { topic: " casa/# ", payload_filter: "" } },
      {
        event_source: "mqtt",
        event_topic: "casa/#",
        event_config: { topic: " casa/# ", payload_filter: "" },
        interval_minutes: null,
      },
    ],
    [
      "an event source's fields kept off another trigger",
      { trigger_type: "manual" as const, event_config: { topic: "x" } },
      { event_source: null, event_topic: null, event_config: {} },
    ],
  ])("%s", (_, change, expected) => {
    const body = wizardBody({ ...base, ...change });
    expect(body).toMatchObject({ name: "Diario", system_prompt: "Hola", is_enabled: true });
    expect(body).toMatchObject(expected);
  });

  it("keeps the default of 2048 tokens off the 128 grid", () => {
    expect(wizardBody(base).max_tokens).toBe(2048);
  });
});

describe("the list", () => {
  const agent = (id: string, over: Record<string, unknown> = {}) =>
    readClassicAgent({ id, name: id, ...over });
  const agents = [
    agent("Correo", { description: "Lee FACTURAS" }),
    agent("Clima", { is_enabled: false }),
    agent("Roto", { status: "error" }),
    agent("Roto pausado", { status: "error", is_enabled: false }),
  ];

  it.each([
    ["all", 4],
    ["active", 1],
    ["paused", 2],
    ["error", 2],
  ] as const)("counts the filter %s", (filter, n) => {
    expect(filterCount(agents, filter)).toBe(n);
  });

  it("searches name and description without regard to case", () => {
    expect(filterAgents(agents, "all", " facturas ").map((a) => a.name)).toEqual(["Correo"]);
    expect(filterAgents(agents, "paused", "ROTO").map((a) => a.name)).toEqual(["Roto pausado"]);
  });

  it("puts a new agent first and an updated one in its place", () => {
    const renamed = agent("Clima", { description: "nuevo" });
    expect(upsertAgent(agents, renamed)[1].description).toBe("nuevo");
    expect(upsertAgent(agents, agent("Nuevo")).map((a) => a.name)[0]).toBe("Nuevo");
  });

  it.each([
    [0, "0 agentes configurados", "Sin ejecuciones"],
    [1, "1 agente configurado", "1 ejecución"],
    [2, "2 agentes configurados", "2 ejecuciones"],
  ])("says %i", (n, agentsText, runsText) => {
    expect([agentCountText(n), runCountText(n)]).toEqual([agentsText, runsText]);
  });

  const now = Date.parse("2026-03-10T12:00:00Z");
  it.each([
    [null, "Nunca"],
    ["not a date", "Nunca"],
    ["2026-03-10T11:59:30Z", "Hace un momento"],
    ["2026-03-10T11:15:00Z", "Hace 45m"],
    ["2026-03-10T07:00:00Z", "Hace 5h"],
    ["2026-03-07T12:00:00Z", "Hace 3d"],
  ])("reads the last run %s", (iso, expected) => {
    expect(lastRunText(iso, now)).toBe(expected);
  });

  it("reads an unknown icon as the bot", () => {
    expect(readClassicAgent({ id: "x", icon: "" }).icon).toBe("bot");
  });
});

describe("the description and its proposal", () => {
  it("sends only the hints given, and null for none", () => {
    expect(describeHints({ table: " pedidos ", folder: "", channel: "" })).toEqual({
      table: "pedidos",
    });
    expect(describeHints({ table: " ", folder: "", channel: "" })).toBeNull();
  });

  it.each([
    [
      { trigger: { type: "manual" }, steps: ["a"], outputs: [] },
      false,
      "Propuesta: disparo manual · 1 paso · salidas: ninguna",
    ],
    [
      {
        trigger: { type: "source_event", cron: "", folder: "Facturas" },
        steps: ["a", "b"],
        outputs: ["telegram", "table"],
        needs_approval: true,
      },
      true,
      "Propuesta: disparo source_event sobre Facturas · 2 pasos · salidas: telegram, table · con aprobación · el modelo corrigió su primera propuesta",
    ],
    [
      { trigger: { type: "schedule", cron: "0 7 * * *" }, steps: 3, outputs: ["log"] },
      false,
      "Propuesta: disparo schedule (0 7 * * *) · 3 pasos · salidas: log",
    ],
  ])("reads the proposal line", (proposal, retried, expected) => {
    expect(proposalLine(readProposal({ spec: { graph: [] }, proposal, retried }))).toBe(expected);
  });
});

describe("the tables", () => {
  it("cycles a header through ascending, descending and the box's order", () => {
    const clicks = ["total", "total", "total", "total", "cliente"];
    const seen = clicks.reduce<{ sort: SortState; out: (string | null)[] }>(
      ({ sort, out }, column) => {
        const next = nextSort(sort, column);
        return { sort: next, out: [...out, orderBy(next)] };
      },
      { sort: null, out: [] },
    );
    expect(seen.out).toEqual(["total", "-total", null, "total", "cliente"]);
  });

  it.each([
    [0, 50, 120, "1–50 de 120"],
    [100, 20, 120, "101–120 de 120"],
    [0, 0, 0, "0 de 0"],
  ])("pages from %i", (offset, shown, total, expected) => {
    expect(pagerText(offset, shown, total)).toBe(expected);
  });

  it.each([
    [{ a: [1, "<b>"] }, '{"a":[1,"<b>"]}'],
    [null, ""],
    [false, "false"],
    [3.5, "3.5"],
  ])("shows the cell %j as text", (value, expected) => {
    expect(cellText(value)).toBe(expected);
  });
});

describe("the trigger settings shown", () => {
  it("masks every secret field and reads underscores as spaces", () => {
    expect(
      eventConfigRows({
        imap_server: "imap.x",
        email_password: "p4ss",
        auth_value: "tok",
        secret: "s",
        headers: '{"Authorization":"Bearer t"}',
        from_filter: "",
      }),
    ).toEqual([
      ["imap server", "imap.x"],
      ["email password", "••••"],
      ["auth value", "••••"],
      ["secret", "••••"],
      ["headers", "••••"],
    ]);
  });
});

it.each([
  [["llama3.2:3b", "qwen3.5:14b", "qwen3.5:4b"], "qwen3.5:14b"],
  [["llama3.2:3b", "mistral"], "llama3.2:3b"],
  [[], "default"],
])("a new agent's model from %j", (names, expected) => {
  expect(preferredModel(names)).toBe(expected);
});

it.each([
  [null, 8192],
  [32, 8192],
  [4096, 4096],
])("the tokens' ceiling for a model answering %s", (recommended, expected) => {
  expect(tokensMax(recommended)).toBe(expected);
});
