import { describe, expect, it } from "vitest";
import { readRun } from "../runs/records";
import { readSpec, type JsonObject } from "../spec";
import { shownApproval } from "./ViewHow";
import { creativityOf, withThinkingConfig } from "./ViewSettings";
import { summaryFigures } from "./ViewSummary";

describe("the agent view's rules", () => {
  it.each<[JsonObject, string]>([
    [{ approval: "always" }, "on_effect"],
    [{ approval: "on_effect" }, "on_effect"],
    [{ approval: "first_run" }, "first_run"],
    [{}, "none"],
  ])("a policy %j shows the approval %s", (policy, shown) => {
    expect(shownApproval(policy)).toBe(shown);
  });

  it.each([
    [undefined, 70],
    [0.35, 35],
    [1.7, 100],
    ["0.5", 70],
  ])("a temperature of %s shows as %s %%", (temperature, percent) => {
    const config: JsonObject = temperature === undefined ? {} : { temperature };
    expect(creativityOf({ id: "a", node: "llm.chat", in: {}, config })).toBe(percent);
  });

  it("changes only the first thinking step's config", () => {
    const spec = readSpec({
      graph: [
        { id: "leer", node: "extract_text" },
        { id: "uno", node: "llm.chat", config: { system_prompt: "A", tools: ["x"] } },
        { id: "dos", node: "llm.chat", config: { system_prompt: "B" } },
      ],
    });
    const changed = withThinkingConfig(spec, { think: true });
    expect(changed.graph.map((s) => s.config)).toEqual([
      {},
      { system_prompt: "A", tools: ["x"], think: true },
      { system_prompt: "B" },
    ]);
    expect(spec.graph[1].config).toEqual({ system_prompt: "A", tools: ["x"] });
  });

  it("counts the week's runs and failures, test runs left out", () => {
    const now = Date.parse("2026-03-12T12:00:00Z");
    const run = (daysAgo: number, status: string, duration: number | null, trigger = "cron") =>
      readRun({
        id: `${daysAgo}-${status}`,
        status,
        trigger,
        duration_ms: duration,
        started_at: new Date(now - daysAgo * 86_400_000).toISOString(),
      });
    const figures = summaryFigures(
      [
        run(0, "error", 1000, "test"),
        run(1, "success", 1000),
        run(3, "error", 3000),
        run(9, "success", null),
      ],
      now,
    );
    expect(figures).toMatchObject({ week: 2, failed: 1, averageMs: 2000 });
  });
});
