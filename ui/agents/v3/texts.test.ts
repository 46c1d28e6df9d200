import { describe, expect, it } from "vitest";
import { readRun, type AgentRun } from "../runs/records";
import { buildManualSpec, MANUAL_DEFAULTS, type ManualForm } from "./manualSpec";
import { tableUsers } from "./tables";
import { agentState, countText, durationText, runStrip, tablePage, whenText } from "./texts";

const NOW = new Date(2026, 2, 12, 15, 0).getTime(); // a Thursday
const at = (days: number, hour: number, minute: number) =>
  new Date(2026, 2, 12 - days, hour, minute).toISOString();

describe("time and count texts", () => {
  it.each([
    [null, "Aún no corre"],
    [at(0, 9, 5), "hoy a las 9:05"],
    [at(1, 23, 40), "ayer a las 23:40"],
    [at(2, 8, 0), "el martes"],
    [at(6, 8, 0), "el viernes"],
    [at(7, 8, 0), "5 mar"],
  ])("%s reads %s", (iso, said) => {
    expect(whenText(iso, NOW)).toBe(said);
  });

  it.each([
    [null, "—"],
    [999, "999 ms"],
    [1000, "1.0 s"],
    [5460, "5.5 s"],
  ])("a duration of %s reads %s", (ms, said) => {
    expect(durationText(ms)).toBe(said);
  });

  it.each([
    [1, "fila", undefined, "1 fila"],
    [1250, "fila", undefined, "1,250 filas"],
    [2, "error", undefined, "2 errores"],
    [0, "ejecución", "ejecuciones", "0 ejecuciones"],
  ])("%s %s", (n, noun, plural, said) => {
    expect(countText(n, noun, plural)).toBe(said);
  });
});

const run = (status: string, trigger = "manual", id = status): AgentRun =>
  readRun({ id, status, trigger });

describe("an agent's card", () => {
  it.each<[string, boolean, boolean, string, AgentRun[], string]>([
    ["disabled wins over everything", false, true, "error", [], "off"],
    ["the pause of all", true, true, "", [run("error")], "paused"],
    ["its own status", true, false, "error", [], "err"],
    ["its latest run failed", true, false, "", [run("error"), run("success")], "err"],
    [
      "a failed test run does not count",
      true,
      false,
      "",
      [run("error", "test"), run("success")],
      "on",
    ],
    ["an older failure does not count", true, false, "", [run("success"), run("error")], "on"],
  ])("%s", (_, enabled, paused, status, runs, state) => {
    expect(agentState({ is_enabled: enabled, status }, paused, runs)).toBe(state);
  });

  it("shows 11 empty slots, then 3 runs oldest first, test runs left out", () => {
    const newestFirst = [
      run("success", "cron", "c"),
      run("error", "test", "t"),
      run("error", "cron", "b"),
      run("success", "cron", "a"),
    ];
    const strip = runStrip(newestFirst);
    expect(strip).toHaveLength(14);
    expect(strip.slice(0, 11)).toEqual(Array(11).fill(null));
    expect(strip.slice(11).map((r) => r?.id)).toEqual(["a", "b", "c"]);
  });
});

describe("table pages", () => {
  it.each([
    [20, 0, 12, 8, "13–20 de 20", false, true],
    [20, 1, 4, 8, "5–12 de 20", true, true],
    [20, 2, 0, 4, "1–4 de 20", true, false],
    [0, 0, 0, 1, "Sin filas", false, false],
    [1500, 0, 1492, 8, "1493–1500 de 1,500", false, true],
  ])("%s rows, page %s", (total, p, offset, limit, footer, previous, next) => {
    expect(tablePage(total, p)).toEqual({
      offset,
      limit,
      footer,
      hasPrevious: previous,
      hasNext: next,
    });
  });

  it("names who fills and who reads a table, map sub-steps included", () => {
    const agents = [
      {
        id: "a",
        name: "Anota",
        spec: {
          graph: [{ node: "map", graph: [{ node: "table.append", config: { table: "gastos" } }] }],
        },
      },
      {
        id: "b",
        name: "Lee",
        spec: { graph: [{ node: "table.query", config: { table: "gastos" } }] },
      },
      {
        id: "c",
        name: "Otra",
        spec: { graph: [{ node: "table.append", config: { table: "clientes" } }] },
      },
      { id: "d", name: "Sin receta", spec: null },
    ];
    expect(tableUsers("gastos", agents)).toEqual([
      { id: "a", name: "Anota", fills: true },
      { id: "b", name: "Lee", fills: false },
    ]);
  });
});

describe("the manual spec", () => {
  const form = (more: Partial<ManualForm>): ManualForm => ({ ...MANUAL_DEFAULTS, ...more });
  const built = (more: Partial<ManualForm>) => {
    const result = buildManualSpec(form(more));
    if (!("spec" in result)) throw new Error(result.error);
    return result.spec;
  };

  it("asks for the instructions", () => {
    expect(buildManualSpec(form({ instrucciones: "  " }))).toEqual({
      error: "Dime qué hace: son las instrucciones del paso que piensa",
    });
  });

  it("reads an arriving file before thinking, from the chosen folder", () => {
    const spec = built({
      instrucciones: "Resume la factura. Y dime el total",
      modo: "file",
      carpeta: "Facturas",
    });
    expect(spec.trigger).toEqual({ type: "source_event", source: "entrada" });
    expect(spec.sources).toEqual([
      { id: "entrada", type: "cloud_folder", config: { path: "Facturas" } },
    ]);
    expect(spec.inputs).toEqual([
      { name: "input_text", type: "text", required: false },
      { name: "archivo", type: "file", required: true },
    ]);
    expect(spec.graph.map((s) => [s.id, s.node])).toEqual([
      ["leer", "extract_text"],
      ["cerebro", "llm.chat"],
      ["entrega_notification", "notify.notification"],
    ]);
    expect(spec.graph[1].in).toEqual({
      task: "Resume la factura. Y dime el total",
      contexto: "$leer.text",
    });
    expect(spec.metadata).toMatchObject({
      name: "Resume la factura",
      annotations: { source: "manual" },
    });
  });

  it.each<[Partial<ManualForm>, unknown, string[]]>([
    [{ modo: "manual", canales: [] }, { type: "manual" }, ["notify.log"]],
    [
      { modo: "cron", cron: "0 7 * * *", canales: ["hilo", "voice"] },
      { type: "cron", cron: "0 7 * * *" },
      ["hilo.post", "notify.voice"],
    ],
    [
      { modo: "interval", canales: ["telegram"] },
      { type: "interval", interval_minutes: 30 },
      ["notify.telegram"],
    ],
  ])("%j", (more, trigger, deliveries) => {
    const spec = built({ instrucciones: "Cuéntame algo", ...more });
    expect(spec.trigger).toEqual(trigger);
    expect(spec.sources).toEqual([]);
    expect(spec.graph.slice(1).map((s) => s.node)).toEqual(deliveries);
    expect(spec.graph[0].in).toEqual({ task: "$inputs.input_text" });
  });

  it("takes the name up to the first line break, at most 60 characters, and an empty folder as Documentos", () => {
    const spec = built({ instrucciones: `${"a".repeat(70)}\nmás`, modo: "file" });
    expect(String(spec.metadata.name)).toHaveLength(60);
    expect(spec.sources?.[0].config.path).toBe("Documentos");
  });
});
