import { describe, expect, it } from "vitest";
import { readRun, readTestsListing, readUsage, type CheckResult } from "./records";
import {
  authorLabel,
  budgetOf,
  checkFailure,
  checkLine,
  isExpiredClassic,
  isExpiredV3,
  latestResults,
  proposeTestName,
  relativeAgo,
  usageLines,
  v3TestRunMessage,
  v3TestState,
} from "./rules";

describe("test names", () => {
  it.each([
    ["Qué tal, ¿bien?", [], "que-tal-bien"],
    ["Qué tal, ¿bien?", ["que-tal-bien"], "que-tal-bien-2"],
    ["Qué tal, ¿bien?", ["que-tal-bien", "que-tal-bien-2"], "que-tal-bien-3"],
    ["", [], "desde-run"],
    ["¿¡!?", ["desde-run"], "desde-run-2"],
    ["Ñandú " + "x".repeat(60), [], `nandu-${"x".repeat(34)}`],
  ])("%j with %j taken gives %j", (input, taken, name) => {
    expect(proposeTestName(input, taken)).toBe(name);
  });
});

describe("budget", () => {
  it.each([
    [690, 1000, 69, "ok"],
    [700, 1000, 70, "warn"],
    [990, 1000, 99, "warn"],
    [1000, 1000, 100, "over"],
    [5000, 1000, 100, "over"],
    [5000, null, null, "ok"],
    [5000, 0, null, "ok"],
  ])("%j of %j tokens is %j %% (%j)", (tokens, max, percent, level) => {
    expect(budgetOf({ tokens_today: tokens, daily_max_tokens: max })).toEqual({ percent, level });
  });

  it("writes today's use and the agent's limits", () => {
    const usage = readUsage({
      tokens_today: 1200,
      budget: { daily_max_tokens: 5000 },
      runs_today: 1,
      priority: "alta",
      window: "08:00-20:00",
      approval_timeout_hours: 24,
      pending_events: 2,
      runs_7d: { success: 5, error: 1 },
    });
    expect(usageLines(usage)).toEqual([
      "1200 tokens de 5000 · 1 ejecución",
      "Prioridad alta · ventana 08:00-20:00 · aprobaciones vencen a las 24 h · 2 evento(s) esperando ventana o presupuesto · 7 días: 5 success, 1 error",
    ]);
    expect(usageLines(readUsage({ tokens_today: 0, runs_today: 3 }))).toEqual([
      "0 tokens (sin tope diario) · 3 ejecuciones",
      "",
    ]);
  });
});

describe("labels", () => {
  it.each([
    ["template:diario", "Desde una plantilla"],
    ["to-test:resumen", "Agregué una prueba"],
    ["propose", "La armé con tu descripción"],
    ["restore:3", "Volviste a una versión anterior"],
    ["ana", "La cambiaste"],
    ["", "La cambiaste"],
  ])("a version by %j reads %j", (by, label) => {
    expect(authorLabel(by)).toBe(label);
  });

  const now = Date.parse("2026-03-10T12:00:00Z");
  it.each([
    ["2026-03-10T13:00:00Z", "ahora"],
    ["no es una fecha", "ahora"],
    ["2026-03-10T11:59:30Z", "hace un momento"],
    ["2026-03-10T11:15:00Z", "hace 45 min"],
    ["2026-03-08T12:30:00Z", "hace 47 h"],
    ["2026-03-06T12:00:00Z", "hace 4 d"],
  ])("expired at %j reads %j", (iso, text) => {
    expect(relativeAgo(iso, now)).toBe(text);
  });

  it("keeps the two expiry rules apart", () => {
    const exact = readRun({ cancel_reason: "aprobación vencida" });
    const longer = readRun({ cancel_reason: "aprobación vencida (72 h)" });
    expect([isExpiredClassic(exact), isExpiredClassic(longer)]).toEqual([true, false]);
    expect([isExpiredV3(exact), isExpiredV3(longer)]).toEqual([true, true]);
  });
});

describe("test results", () => {
  const check = (fields: Partial<CheckResult>): CheckResult => ({
    target: "$output",
    check: "contains",
    expected: "hola",
    passed: false,
    reason: "",
    actual: undefined,
    detail: "",
    ...fields,
  });

  it.each([
    [check({ check: "not_empty" }), "$output no vacío", "no pasó"],
    [check({ check: "status", expected: "success" }), "$output estado del run", "no pasó"],
    [check({ reason: "no contiene «hola»" }), '$output contiene "hola"', "no contiene «hola»"],
    [
      check({ check: "min_len", expected: 10, actual: "y".repeat(130) }),
      "$output largo mínimo 10",
      `valor real: ${"y".repeat(120)}…`,
    ],
  ])("%j reads its line and why it failed", (result, line, why) => {
    expect([checkLine(result), checkFailure(result)]).toEqual([line, why]);
  });

  it("takes the first listed result of each test as its latest and words it for v3", () => {
    const { runs } = readTestsListing({
      runs: [
        {
          test_name: "a",
          passed: false,
          details: {
            checks: [
              { target: "$output", check: "contains", expected: "x".repeat(90), passed: false },
            ],
          },
        },
        { test_name: "a", passed: true },
        { test_name: "b", passed: true },
        { test_name: "c", passed: false, details: { error: "Timeout del modelo" } },
      ],
    });
    const latest = latestResults(runs);
    expect(v3TestState(latest.get("a"))).toBe(
      `Falla: ${`$output contiene "${"x".repeat(90)}"`.slice(0, 80)}`,
    );
    expect([
      v3TestState(latest.get("b")),
      v3TestState(latest.get("c")),
      v3TestState(undefined),
    ]).toEqual(["Pasa", "Falla: Timeout del modelo", "Sin correr"]);
    expect(v3TestRunMessage(runs.slice(1, 2))).toBe("Corrí 1 prueba: pasa");
    expect(v3TestRunMessage(runs.slice(1, 3))).toBe("Corrí 2 pruebas: todas pasan");
    expect(v3TestRunMessage(runs)).toBe("Corrí 4 pruebas: 2 fallan");
    expect(v3TestRunMessage(runs.slice(2))).toBe("Corrí 2 pruebas: 1 falla");
  });
});
