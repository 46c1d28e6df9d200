import { describe, expect, it } from "vitest";
import { readSpec } from "./spec";
import { specOf, step } from "./testSpecs";
import {
  dumpSpecYaml,
  parseSpecYaml,
  YAML_NO_GRAPH,
  YAML_NO_METADATA,
  YAML_NOT_OBJECT,
} from "./yaml";

describe("YAML", () => {
  it("round-trips texts that look like dates, booleans and numbers, and keeps key order", () => {
    const spec = {
      ...specOf(
        step(
          "a",
          "llm.chat",
          { task: "$inputs.input_text" },
          {
            since: "2025-03-01",
            cron: "0 7 * * 1",
            flag: "yes",
            big: "1e3",
            empty: "",
            zeta: 1,
            alpha: true,
          },
        ),
      ),
      trigger: { type: "cron", cron: "0 7 * * 1" },
      policy: { window: "22:00-06:00", approval_timeout_hours: 72 },
    };
    const text = dumpSpecYaml(spec);
    const back = parseSpecYaml(text);
    expect(back).toEqual({ type: "ok", spec });
    if (back.type !== "ok") return;
    expect(Object.keys(back.spec)).toEqual(Object.keys(spec));
    expect(Object.keys(back.spec.graph[0].config)).toEqual([
      "since",
      "cron",
      "flag",
      "big",
      "empty",
      "zeta",
      "alpha",
    ]);
  });

  it("reads unquoted dates and yes as text", () => {
    const back = parseSpecYaml(
      "metadata: {name: x}\ngraph: []\npolicy:\n  since: 2025-03-01\n  ok: yes\n",
    );
    expect(back.type === "ok" && back.spec.policy).toEqual({ since: "2025-03-01", ok: "yes" });
  });

  it("does not wrap long lines", () => {
    const long = "palabra ".repeat(40).trim();
    expect(dumpSpecYaml(specOf(step("a", "llm.chat", {}, { prompt: long })))).toContain(long);
  });

  it.each([
    ["a list", "- a\n- b\n", YAML_NOT_OBJECT],
    ["a text", "hola", YAML_NOT_OBJECT],
    ["nothing", "", YAML_NOT_OBJECT],
    ["no graph", "metadata: {name: x}\n", YAML_NO_GRAPH],
    ["a graph that is no list", "metadata: {name: x}\ngraph: {}\n", YAML_NO_GRAPH],
    ["no graph and no metadata", "kind: Agent\n", YAML_NO_GRAPH],
    ["no metadata", "graph: []\n", YAML_NO_METADATA],
    [
      "a js function",
      "metadata: {name: x}\ngraph: !!js/function 'function () { return 1 }'\n",
      "unknown tag !<tag:yaml.org,2002:js/function> (2:48)",
    ],
  ])("%s gives its error", (_, text, error) => {
    expect(parseSpecYaml(text)).toEqual({ type: "error", error });
  });

  it("shows the first line of a syntax error", () => {
    const result = parseSpecYaml("metadata: {name: x\ngraph: []\n");
    expect(result.type).toBe("error");
    expect(result.type === "error" && result.error.includes("\n")).toBe(false);
  });

  it("reads a stored spec with missing in, config, sources or graph as empty", () => {
    expect(
      readSpec({
        metadata: { name: "x" },
        sources: "no",
        graph: [{ id: "a", node: "llm.chat" }, 7],
      }),
    ).toEqual({
      metadata: { name: "x" },
      sources: [],
      graph: [{ id: "a", node: "llm.chat", in: {}, config: {} }],
    });
    expect(readSpec({}).graph).toEqual([]);
  });
});
