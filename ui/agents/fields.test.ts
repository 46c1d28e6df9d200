import { describe, expect, it } from "vitest";
import { applyStepField, CONFIG_HELP, REFERENCE_HELP, stepFields, type StepField } from "./fields";
import type { NodeType } from "./kinds";
import { specOf, step } from "./testSpecs";

const llmChat = {
  name: "llm.chat",
  required_inputs: ["task"],
  required_config: ["system_prompt"],
} as NodeType;

describe("stepFields", () => {
  it("lists required and own inputs, then required and own config, each with its control", () => {
    const fields = stepFields(
      step(
        "a",
        "llm.chat",
        { context: "$b.text" },
        {
          max_tokens: 200,
          stream: false,
          tools: ["web"],
          note: "x".repeat(61),
          two: "a\nb",
          short: "hola",
        },
      ),
      llmChat,
    );
    expect(fields.map((f) => [f.group, f.label, f.required, f.control, f.value])).toEqual([
      ["in", "Entrada: task", true, "text", ""],
      ["in", "Entrada: context", false, "text", "$b.text"],
      ["config", "system_prompt", true, "textarea", ""],
      ["config", "max_tokens", false, "number", "200"],
      ["config", "stream", false, "bool", "false"],
      ["config", "tools", false, "json", '[\n  "web"\n]'],
      ["config", "note", false, "textarea", "x".repeat(61)],
      ["config", "two", false, "textarea", "a\nb"],
      ["config", "short", false, "text", "hola"],
    ]);
    expect(fields.map((f) => f.help)).toEqual([
      "",
      REFERENCE_HELP,
      CONFIG_HELP.system_prompt,
      CONFIG_HELP.max_tokens,
      "",
      CONFIG_HELP.tools,
      "",
      "",
      "",
    ]);
  });

  it("lists nothing for a step of an unknown type with empty in and config", () => {
    expect(stepFields(step("a", "mystery"), undefined)).toEqual([]);
  });
});

describe("applyStepField", () => {
  const spec = specOf(
    step("a", "llm.chat", { task: "x" }, { max_tokens: 1, tools: [], flag: true }),
  );
  const field = (group: StepField["group"], key: string, control: StepField["control"]) => ({
    group,
    key,
    control,
  });

  it.each([
    [
      field("config", "tools", "json"),
      '["web"]',
      { type: "ok", config: { max_tokens: 1, tools: ["web"], flag: true } },
    ],
    [field("config", "tools", "json"), "", { type: "ok", config: { max_tokens: 1, flag: true } }],
    [field("config", "tools", "json"), "[web", { type: "error", error: "JSON inválido" }],
    [
      field("config", "max_tokens", "number"),
      "2.5",
      { type: "ok", config: { max_tokens: 2.5, tools: [], flag: true } },
    ],
    [
      field("config", "max_tokens", "number"),
      "mucho",
      { type: "error", error: "Debe ser un número" },
    ],
    [
      field("config", "flag", "bool"),
      "false",
      { type: "ok", config: { max_tokens: 1, tools: [], flag: false } },
    ],
    [
      field("config", "flag", "bool"),
      "sí",
      { type: "ok", config: { max_tokens: 1, tools: [], flag: false } },
    ],
  ])("%j with %j", (f, text, want) => {
    const result = applyStepField(spec, "a", f, text);
    if ("error" in want) expect(result).toEqual(want);
    else expect(result.type === "ok" && result.spec.graph[0].config).toEqual(want.config);
  });

  it("sets and removes text inputs without touching the spec it got", () => {
    const set = applyStepField(spec, "a", field("in", "context", "text"), "$b.text");
    expect(set.type === "ok" && set.spec.graph[0].in).toEqual({ task: "x", context: "$b.text" });
    const cleared = applyStepField(spec, "a", field("in", "task", "text"), "");
    expect(cleared.type === "ok" && cleared.spec.graph[0].in).toEqual({});
    expect(spec.graph[0].in).toEqual({ task: "x" });
  });
});
