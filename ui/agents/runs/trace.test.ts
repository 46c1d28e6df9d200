import { describe, expect, it } from "vitest";
import { readNodeRun, type NodeRun } from "./records";
import {
  childRunOf,
  groupNodeRuns,
  listDuration,
  listStatusLabel,
  nodeRunOutcome,
  nodeRunOutcomes,
  runTotals,
  runTotalsParts,
  traceBadge,
  traceDuration,
} from "./trace";

const nr = (node_id: string, fields: Partial<NodeRun> = {}): NodeRun =>
  readNodeRun({ id: node_id, node_id, node_type: "transform", status: "success", ...fields });

describe("groupNodeRuns", () => {
  it("gathers map elements at the first one's place and takes the map's own status", () => {
    const entries = groupNodeRuns([
      nr("leer"),
      nr("cada[0].resumir"),
      nr("cada[1].resumir", { status: "error" }),
      nr("cada", { node_type: "map", status: "error" }),
      nr("enviar"),
    ]);
    expect(entries.map((e) => (e.type === "map" ? `map:${e.mapId}` : e.run.node_id))).toEqual([
      "leer",
      "map:cada",
      "enviar",
    ]);
    const group = entries[1];
    if (group.type !== "map") throw new Error("no group");
    expect(group.own?.status).toBe("error");
    expect(group.elements.map((e) => [e.index, e.runs.length])).toEqual([
      [0, 1],
      [1, 1],
    ]);
  });

  it("creates the group from a map run seen before its elements, and sorts elements by index", () => {
    const [group, after] = groupNodeRuns([
      nr("cada", { node_type: "map" }),
      nr("cada[10].a"),
      nr("cada[2].a"),
      nr("cada[2].b"),
      nr("Cada[0].a"),
    ]);
    if (group.type !== "map") throw new Error("no group");
    expect(group.elements.map((e) => [e.index, e.runs.map((r) => r.node_id)])).toEqual([
      [2, ["cada[2].a", "cada[2].b"]],
      [10, ["cada[10].a"]],
    ]);
    // An id outside the map pattern is a plain entry.
    expect(after).toMatchObject({ type: "node", run: { node_id: "Cada[0].a" } });
  });
});

describe("totals and labels", () => {
  it("sums durations and tokens, counts errors and says when the run waits", () => {
    const totals = runTotals([
      nr("a", { duration_ms: 400, tokens: 120 }),
      nr("b", { duration_ms: 1300, status: "error" }),
    ]);
    expect(runTotalsParts(totals, true)).toEqual([
      "2 nodos",
      "1.7 s",
      "120 tokens (estimados)",
      "1 con error",
      "espera aprobación",
    ]);
    expect(runTotalsParts(runTotals([nr("a")]), false)).toEqual(["1 nodo", "0 ms"]);
  });

  it.each([
    [null, "0 ms", "—"],
    [0, "0 ms", "0ms"],
    [999, "999 ms", "999ms"],
    [1000, "1.0 s", "1.0s"],
    [12345, "12.3 s", "12.3s"],
  ])("a duration of %j reads %j in the trace and %j in the list", (ms, trace, list) => {
    expect([traceDuration(ms), listDuration(ms)]).toEqual([trace, list]);
  });

  it("shows an unknown status as running in the trace and as cancelled in the list", () => {
    expect([traceBadge("queued"), listStatusLabel("queued")]).toEqual(["Corriendo", "Cancelado"]);
    expect([traceBadge("skipped"), listStatusLabel("success")]).toEqual(["Omitido", "Exitoso"]);
  });

  it("finds the child run of an agent.call step only", () => {
    const output = { agent_id: "hijo", run_id: "r-123456789", status: "success", tainted: true };
    expect(childRunOf(nr("llamar", { node_type: "agent.call", output }))).toEqual({
      agentId: "hijo",
      runId: "r-123456789",
      status: "success",
      tainted: true,
    });
    expect(childRunOf(nr("llamar", { output }))).toBeNull();
  });
});

describe("nodeRunOutcome", () => {
  it("tells later skipped steps that an earlier step failed, before any false condition", () => {
    const outcomes = nodeRunOutcomes([
      nr("saltado", { status: "skipped" }),
      nr("cond", { output: { result: false } }),
      nr("malo", { status: "error", error: "ValueError: x" }),
      nr("s1", { status: "skipped" }),
      nr("s2", { status: "skipped" }),
    ]);
    expect(outcomes).toEqual([
      "No corrió",
      "No se cumplió",
      "Falló: x",
      "No corrió: falló un paso anterior",
      "No corrió: falló un paso anterior",
    ]);
  });

  it("tells a skipped step after a false condition why, when nothing failed", () => {
    expect(
      nodeRunOutcomes([nr("cond", { output: { result: false } }), nr("s", { status: "skipped" })]),
    ).toEqual(["No se cumplió", "No corrió: la condición no se cumplió"]);
  });

  const long = { datos: "x".repeat(400) };
  it.each([
    [{ status: "error", error: "ValueError: x" }, "Falló: x"],
    [{ status: "error", error: "tool.http: boom" }, "Falló: boom"],
    [{ status: "error", error: "RuntimeException: tool.http: boom" }, "Falló: boom"],
    [{ status: "error", error: "" }, "Falló: sin detalle"],
    [{ status: "waiting" }, "Esperando tu aprobación"],
    [{ output: null }, "Listo"],
    [{ output: "hola" }, "hola"],
    [{ output: { dry_run: true, text: "Hola Ana" } }, "En seco: no se envió nada Hola Ana"],
    [{ output: { dry_run: true } }, "En seco: no se envió nada"],
    [{ output: { result: true } }, "Sí se cumplió"],
    [{ output: { rel_path: "notas/hoy.md" } }, "Guardé notas/hoy.md"],
    [{ output: { appended: 1, table: "gastos" } }, "1 fila nueva en gastos"],
    [{ output: { appended: 2, table: "gastos" } }, "2 filas nuevas en gastos"],
    [{ output: { count: 1, rows: [{}] } }, "1 fila"],
    [{ output: { count: 3, rows: [] } }, "3 filas"],
    [{ output: { text: "Resumen" } }, "Resumen"],
    [{ output: { label: "urgente" } }, "Lo clasifiqué como «urgente»"],
    [{ output: { delivered: true } }, "Entregado"],
    [{ output: { value: "42" } }, "42"],
    [{ output: { a: 1 } }, '{"a":1}'],
    [{ output: long }, `${JSON.stringify(long).slice(0, 299)}…`],
  ])("%j reads %j", (fields, line) => {
    expect(nodeRunOutcome(nr("paso", fields as Partial<NodeRun>))).toBe(line);
  });

  it("cuts long texts where the rules say", () => {
    const text = "a".repeat(500);
    expect(nodeRunOutcome(nr("p", { output: { text } }))).toHaveLength(400);
    expect(nodeRunOutcome(nr("p", { output: text }))).toHaveLength(300);
    expect(nodeRunOutcome(nr("p", { output: { dry_run: true, text } }))).toHaveLength(
      "En seco: no se envió nada ".length + 280,
    );
  });
});
