import { describe, expect, it } from "vitest";
import {
  addSource,
  addStep,
  connectSteps,
  disconnectInput,
  removeSource,
  removeStep,
  renameSpec,
  slugStepId,
  stepInputs,
  stepOutputs,
} from "./edit";
import type { NodeType } from "./kinds";
import { chain, specOf, step } from "./testSpecs";

const llmChat: NodeType = {
  name: "llm.chat",
  kind: "llm",
  description: "",
  required_inputs: ["task"],
  allowed_inputs: ["task", "context"],
  required_config: ["system_prompt"],
  outputs: ["text"],
  open_outputs: false,
  public: false,
  effect: false,
  writes: false,
};
const openTool: NodeType = {
  ...llmChat,
  name: "tool.web",
  kind: "tool",
  outputs: ["body"],
  open_outputs: true,
  allowed_inputs: null,
};

describe("new ids", () => {
  it.each([
    ["chat", [], "chat"],
    ["chat", ["chat"], "chat_2"],
    ["chat", ["chat", "chat_2"], "chat_3"],
    ["123", [], "paso"],
    ["Mi Paso!", [], "mi_paso"],
    ["__9x", [], "x"],
    ["inputs", ["inputs", "item"], "inputs_2"],
  ])("%j with %j taken gives %j", (proposal, taken, id) => {
    expect(slugStepId(proposal, taken)).toBe(id);
  });

  it("adds two llm.chat steps as chat then chat_2, with their required config empty", () => {
    const first = addStep(specOf(), "llm.chat", [llmChat]);
    const second = addStep(first.spec, "llm.chat", [llmChat]);
    expect([first.id, second.id]).toEqual(["chat", "chat_2"]);
    expect(second.spec.graph[1]).toEqual({
      id: "chat_2",
      node: "llm.chat",
      in: {},
      config: { system_prompt: "" },
    });
  });

  it.each([
    ["inputs", "inputs_2"],
    ["item", "item_2"],
    ["tool.mcp.drive.list", "mcp_drive_list"],
    ["approval", "approval"],
  ])("a step of type %j gets the id %j", (node, id) => {
    expect(addStep(specOf(), node, []).id).toBe(id);
  });

  it("adds a source with its required config, leaving the spec it got alone", () => {
    const spec = specOf();
    const { spec: next, id } = addSource(spec, "cloud_folder", [
      { name: "cloud_folder", description: "", required_config: ["path"] },
    ]);
    expect(id).toBe("cloud_folder");
    expect(next.sources).toEqual([{ id, type: "cloud_folder", config: { path: "" } }]);
    expect(spec.sources).toBeUndefined();
    expect(removeSource(next, id).sources).toEqual([]);
  });
});

describe("removeStep", () => {
  it("rewires the reader of a removed middle step to what that step read", () => {
    const spec = chain();
    const next = removeStep(spec, "b");
    expect(next.graph.map((s) => [s.id, s.in])).toEqual([
      ["a", { task: "$inputs.input_text" }],
      ["c", { text: "$a.text" }],
    ]);
    expect(spec.graph).toHaveLength(3);
  });

  it("drops the inputs that read a first step with no reference input, keeps nested ones", () => {
    const spec = specOf(
      step("a", "llm.chat", { task: "hola" }),
      step("b", "transform", { data: "$a.text", list: ["$a.text"], fixed: "x" }),
    );
    expect(removeStep(spec, "a").graph).toEqual([
      step("b", "transform", { list: ["$a.text"], fixed: "x" }),
    ]);
  });
});

describe("connecting", () => {
  it("sets and removes a reference input", () => {
    const spec = specOf(step("a", "llm.chat"), step("b", "notify.telegram", { title: "x" }));
    const joined = connectSteps(spec, "a", "text", "b", "text");
    expect(joined.graph[1].in).toEqual({ title: "x", text: "$a.text" });
    expect(disconnectInput(joined, "b", "text").graph[1].in).toEqual({ title: "x" });
  });

  it("offers listed outputs for closed types, read fields too for open or unknown ones", () => {
    const spec = specOf(
      step("w", "tool.web"),
      step("u", "mystery"),
      step("r", "transform", { a: "$w.status", b: "$u.rows", c: "$w.body" }),
      step("ok", "approval", { draft: "$r.out", note: "x" }),
    );
    expect(stepOutputs(spec.graph[0], openTool, spec)).toEqual(["body", "status"]);
    expect(stepOutputs(spec.graph[1], undefined, spec)).toEqual(["rows"]);
    expect(
      stepOutputs(step("x", "llm.chat"), llmChat, specOf(step("y", "t", { q: "$x.other" }))),
    ).toEqual(["text"]);
    const approval: NodeType = { ...llmChat, name: "approval", outputs: ["approved"] };
    expect(stepOutputs(spec.graph[3], approval, spec)).toEqual(["approved", "draft", "note"]);
  });

  it("offers the required and allowed inputs", () => {
    expect(stepInputs(llmChat)).toEqual(["task", "context"]);
    expect(stepInputs(openTool)).toEqual(["task"]);
    expect(stepInputs(undefined)).toEqual([]);
  });

  it("renames the spec only in its metadata", () => {
    const spec = specOf();
    expect(renameSpec(spec, "otro").metadata).toEqual({ name: "otro" });
    expect(spec.metadata.name).toBe("prueba");
  });
});
