import { describe, expect, it } from "vitest";
import type { NodeType } from "../kinds";
import { readSpec, type AgentSpec, type JsonObject, type SpecStep } from "../spec";
import {
  buildRecipe,
  cronInWords,
  cutTo,
  describeStep,
  describeTrigger,
  recipeSentence,
  recipeTouches,
  stepEffect,
} from "./recipe";

const sub = (node: string): JsonObject => ({ id: node.replace(/\W/g, "_"), node });
const step = (node: string, more: Partial<SpecStep> = {}): SpecStep => ({
  id: node.replace(/\W/g, "_"),
  node,
  in: {},
  config: {},
  ...more,
});

const nodeType = (name: string, flags: Partial<NodeType> = {}): NodeType => ({
  name,
  kind: "output",
  description: "",
  required_inputs: [],
  allowed_inputs: null,
  required_config: [],
  outputs: [],
  open_outputs: false,
  public: false,
  effect: false,
  writes: false,
  ...flags,
});

const TIPOS = new Map(
  [
    nodeType("notify.telegram", { effect: true }),
    nodeType("table.append", { writes: true }),
    nodeType("tool.send_email", { effect: true }),
    nodeType("tool.web_fetch"),
    nodeType("llm.chat"),
  ].map((t) => [t.name, t]),
);
const TOOLS = { send_email: { label: "Mandar correo", description: "Manda un correo.", icon: "" } };

const spec = (value: JsonObject): AgentSpec => readSpec(value);

describe("cronInWords", () => {
  it.each([
    ["0 9 * * 1,3,5", "Cada lunes, miércoles y viernes a las 9:00"],
    ["30 7 * * 7", "Cada domingo a las 7:30"],
    ["5 9 * * *", "Cada día a las 9:05"],
    ["0 9 * * 1-5", "Lunes a viernes a las 9:00"],
    ["0 9 * * 6,0", "Sábados y domingos a las 9:00"],
    ["*/15 * * * *", "Cada 15 minutos"],
    ["0 */2 * * *", "Cada 2 horas"],
    ["0 * * * *", "Cada hora"],
    ["0 9 5 * *", "El día 5 de cada mes a las 9:00"],
    ["0 9 1 3 *", "Según el horario 0 9 1 3 *"],
    ["0 9 * * 1-3", "Según el horario 0 9 * * 1-3"],
    ["bad", "Según el horario bad"],
  ])("%s reads %s", (cron, words) => {
    expect(cronInWords(cron)).toBe(words);
  });
});

describe("describeTrigger", () => {
  it.each([
    [{ type: "interval", interval_minutes: 90 }, "Cada 90 minutos"],
    [{ type: "interval", interval_minutes: 120 }, "Cada 2 horas"],
    [{ type: "interval", interval_minutes: 60 }, "Cada hora"],
    [{ type: "interval" }, "Cada hora"],
    [{ type: "mqtt", topic: "casa/puerta" }, "Cuando llega un aviso de un aparato"],
    [{ type: "algo_nuevo" }, "Cuando tú lo ejecutes"],
  ])("%j reads %s", (trigger, title) => {
    expect(describeTrigger(spec({ trigger, graph: [] })).t).toBe(title);
  });

  it("names a source event by its source's type and shows what it watches", () => {
    const watched = spec({
      trigger: { type: "source_event", source: "entrada" },
      sources: [
        { id: "entrada", type: "cloud_folder", config: { path: "Facturas", patterns: ["*.pdf"] } },
      ],
      graph: [],
    });
    expect(describeTrigger(watched)).toMatchObject({
      t: "Cuando llega un archivo a Mi Nube",
      d: "Facturas · *.pdf",
    });
    const other = spec({
      trigger: { type: "source_event", source: "s" },
      sources: [{ id: "s", type: "imap", config: {} }],
      graph: [],
    });
    expect(describeTrigger(other)).toMatchObject({ t: "Cuando pasa algo afuera", d: "imap" });
  });
});

describe("describeStep", () => {
  it.each<[SpecStep, string, string]>([
    [step("llm.chat", { in: { task: "$inputs.input_text" } }), "Nova lo redacta", ""],
    [
      step("llm.chat", {
        in: { task: "  Resume   mis\ncorreos " },
        config: { tools: ["send_email", "web_fetch"] },
      }),
      "Resume mis correos",
      "Con Mandar correo, web fetch",
    ],
    [step("condition", { config: { if: "$x.total > 100" } }), "Si", "Si no, termino aquí"],
    [
      step("table.query", { config: { table: " gastos ", limit: 50 } }),
      "Reviso tu tabla gastos",
      "Hasta 50 filas",
    ],
    [step("table.upsert"), "Lo anoto en una tabla", "Si ya está (por su clave), lo actualizo"],
    [
      step("document.write", { config: { path: "Informes/{{date}}-{{ date }}.md", format: "md" } }),
      "Lo guardo en Mi Nube",
      "Informes/fecha-fecha.md · MD",
    ],
    [
      step("map", { graph: [sub("transform"), sub("table.append")] }),
      "Uno por uno",
      "2 pasos por cada elemento",
    ],
    [step("tool.mcp.github.create_issue"), "Uso create_issue de github", "Conector MCP"],
    [step("tool.web_fetch"), "web fetch", ""],
    [step("raro.nuevo"), "raro.nuevo", ""],
  ])("%j", (given, title, detail) => {
    expect(describeStep(given, TOOLS, "Nova")).toMatchObject({ t: title, d: detail });
  });

  it("cuts a long text to n characters, the last one an ellipsis", () => {
    const cut = cutTo(`${"palabra ".repeat(30)}`, 80);
    expect(cut).toHaveLength(80);
    expect(cut.endsWith("…")).toBe(true);
    expect(cut.at(-2)).not.toBe(" ");
    expect(cutTo("x".repeat(80), 80)).toBe("x".repeat(80));
  });
});

describe("stepEffect", () => {
  it.each<[string, SpecStep, ReadonlyMap<string, NodeType>, string]>([
    ["telegram tells only the owner", step("notify.telegram"), TIPOS, "self"],
    [
      "an llm step with an effect tool",
      step("llm.chat", { config: { tools: ["send_email"] } }),
      TIPOS,
      "out",
    ],
    [
      "an llm step with a reading tool",
      step("llm.chat", { config: { tools: ["web_fetch"] } }),
      TIPOS,
      "read",
    ],
    ["a map holding an append", step("map", { graph: [sub("table.append")] }), TIPOS, "write"],
    [
      "a map holding self and write steps",
      step("map", { graph: [sub("notify.voice"), sub("table.append")] }),
      TIPOS,
      "write",
    ],
    ["an append without a catalogue", step("table.append"), new Map(), "read"],
    ["a telegram step without a catalogue", step("notify.telegram"), new Map(), "self"],
  ])("%s", (_, given, tipos, effect) => {
    expect(stepEffect(given, tipos)).toBe(effect);
  });
});

describe("buildRecipe", () => {
  const weekly = (receta?: string) =>
    spec({
      metadata: { name: "Gastos", ...(receta === undefined ? {} : { annotations: { receta } }) },
      trigger: { type: "cron", cron: "0 18 * * 5" },
      graph: [
        { id: "revisar", node: "table.query", config: { table: "gastos" } },
        {
          id: "resumen",
          node: "llm.chat",
          in: { task: "Suma lo que gasté" },
          config: { tools: ["send_email"] },
        },
        { id: "avisar", node: "notify.telegram", in: { text: "$resumen.text" } },
      ],
    });

  it("puts the trigger first and classes each step by its description and effect", () => {
    const recipe = buildRecipe(weekly(), TIPOS, TOOLS, "Nova");
    expect(recipe.map((e) => [e.clase, e.fx, e.t])).toEqual([
      ["when", "read", "Cada viernes a las 18:00"],
      ["step", "read", "Reviso tu tabla gastos"],
      ["out", "out", "Suma lo que gasté"],
      ["out", "self", "Te lo mando a Telegram"],
    ]);
  });

  it.each([
    [
      "a title and detail",
      JSON.stringify({ revisar: { t: "Leo tus gastos", d: "Todos" } }),
      ["Leo tus gastos", "Todos"],
    ],
    [
      "an empty detail",
      JSON.stringify({ revisar: { t: "Leo tus gastos", d: "" } }),
      ["Leo tus gastos", ""],
    ],
    ["unreadable JSON", "{no es json", ["Reviso tu tabla gastos", ""]],
  ])("takes the spec's own recipe texts: %s", (_, receta, [t, d]) => {
    expect(buildRecipe(weekly(receta), TIPOS, TOOLS, "Nova")[1]).toMatchObject({ t, d });
  });

  it("reads the touches and the sentence", () => {
    const recipe = buildRecipe(weekly(), TIPOS, TOOLS, "Nova");
    expect(recipeTouches(recipe)).toEqual({
      lee: ["Reviso tu tabla gastos"],
      escribe: [],
      sale: ["Suma lo que gasté"],
      avisa: true,
    });
    expect(recipeSentence(recipe)).toBe(
      "Cada viernes a las 18:00: reviso tu tabla gastos, redacto el mensaje y te lo mando a Telegram.",
    );
  });

  it("drops repeated steps from the sentence", () => {
    const twice = spec({
      graph: [
        { id: "a", node: "notify.voice" },
        { id: "b", node: "notify.voice" },
      ],
    });
    expect(recipeSentence(buildRecipe(twice, new Map(), {}, "Nova"))).toBe(
      "Cuando tú lo ejecutes: te lo digo por voz.",
    );
  });
});
