import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../tests/fakebox";
import { agentsControls, seedAgent } from "../../tests/fakebox/routes/agents";
import { closeBox, signedInBox } from "../testing/signedInBox";
import {
  AgentsApiError,
  agentsFetch,
  AgentsFetchError,
  agentsRequest,
  createSpecApi,
  readNodeTypes,
} from "./api";
import { issueLine } from "./kinds";
import { specOf, step } from "./testSpecs";

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(async () => {
  await closeBox(box);
});

const api = createSpecApi();

async function failure(promise: Promise<unknown>): Promise<AgentsApiError> {
  const error = await promise.then(
    () => null,
    (e: unknown) => e,
  );
  if (!(error instanceof AgentsApiError))
    throw new Error(`expected an AgentsApiError, got ${String(error)}`);
  return error;
}

describe("agentsRequest", () => {
  it("adds the JSON content type to the caller's headers and gives nothing for 204", async () => {
    box.script("POST", "agents/x/ping", { status: 204 });
    const answer = await agentsRequest("agents/x/ping", {
      method: "POST",
      headers: { "X-Workspace-ID": "w1" },
      body: "{}",
    });
    expect(answer).toBeUndefined();
    const [sent] = box.requests("POST", "agents/x/ping");
    expect(sent.headers["content-type"]).toBe("application/json");
  });

  it.each([
    [{ status: 404, body: { detail: "No existe" } }, 404, "No existe", []],
    [
      {
        status: 422,
        body: {
          detail: {
            message: "Spec inválido",
            issues: [{ code: "cycle", node: "a", message: "a→b→a" }],
          },
        },
      },
      422,
      "Spec inválido",
      [{ code: "cycle", node: "a", message: "a→b→a" }],
    ],
    [{ status: 500, body: { nada: 1 } }, 500, "HTTP 500", []],
    [{ status: 502 }, 502, "HTTP 502", []],
  ])("a refusal %j throws status, message and issues", async (answer, status, message, issues) => {
    box.script("GET", "agents/node-types", answer);
    const error = await failure(agentsRequest("agents/node-types"));
    expect([error.status, error.message, error.issues]).toEqual([status, message, issues]);
  });

  it("throws status 0 when no answer comes", async () => {
    box.script("GET", "agents/node-types", { abort: true });
    const error = await failure(agentsRequest("agents/node-types"));
    expect([error.status, error.message]).toEqual([0, "No pude conectar con tu servidor."]);
  });
});

describe("agentsFetch", () => {
  it("sends JSON bodies with the header and gives the parsed answer, nothing for 204", async () => {
    box.script("POST", "agents/x/ping", { body: { ok: 1 } }, { status: 204 });
    expect(await agentsFetch("agents/x/ping", { method: "POST", body: "{}" })).toEqual({ ok: 1 });
    expect(await agentsFetch("agents/x/ping", { method: "POST", body: "{}" })).toBeUndefined();
    const [sent] = box.requests("POST", "agents/x/ping");
    expect([sent.headers["content-type"], sent.body]).toEqual(["application/json", {}]);
  });

  const issues = [
    { code: "a", message: "falta el nombre" },
    { code: "b", message: "" },
    { code: "c", message: "sobra un paso" },
  ];
  it.each([
    ["a text detail", { detail: "No existe" }, "No existe"],
    [
      "the issues before the message",
      { detail: { message: "Spec inválido", issues } },
      "falta el nombre · sobra un paso",
    ],
    [
      "the message without issues",
      { detail: { message: "Spec inválido", issues: [] } },
      "Spec inválido",
    ],
    ["the status without anything readable", { nada: 1 }, "409"],
  ])("a refusal with %s reads %j in its text and detalle", async (_, body, text) => {
    box.script("GET", "agents/usage", { status: 409, body });
    const error = await failure(agentsFetch("agents/usage"));
    if (!(error instanceof AgentsFetchError)) throw new Error("not an AgentsFetchError");
    expect([error.status, error.message, error.detalle]).toEqual([409, text, text]);
  });
});

describe("issue lines", () => {
  it.each([
    [{ node: "a", code: "cycle", message: "a→b→a" }, "a: Hay un ciclo entre pasos. a→b→a"],
    [{ node: "b", code: "nuevo_codigo", message: "algo" }, "b: nuevo_codigo algo"],
    [{ code: "schema", message: "falta kind" }, "Forma inválida. falta kind"],
  ])("%j reads %j", (issue, line) => {
    expect(issueLine(issue)).toBe(line);
  });
});

describe("the spec calls", () => {
  it("reads the catalogues, with missing lists as empty lists", async () => {
    const types = await api.nodeTypes();
    expect(types.find((t) => t.name === "llm.chat")).toMatchObject({
      required_inputs: ["task"],
      outputs: ["text"],
    });
    expect(readNodeTypes([{ name: "raro", kind: "tool" }])).toEqual([
      expect.objectContaining({
        required_inputs: [],
        required_config: [],
        outputs: [],
        allowed_inputs: null,
      }),
    ]);
    expect((await api.sourceTypes()).map((t) => t.name)).toContain("cloud_folder");
    expect(Object.keys(await api.tools())).toContain("web_fetch");
  });

  it("saves a spec as a new version and runs the saved one, with the id encoded in the path", async () => {
    seedAgent(box, { id: "a b/c", name: "Resumen" });
    const spec = specOf(
      step("chat", "llm.chat", { task: "$inputs.input_text" }, { system_prompt: "Sé breve" }),
    );
    const saved = await api.save("a b/c", spec);
    expect([saved.version, saved.spec]).toEqual([2, spec]);
    expect(box.requests("PUT", "agents/a%20b%2Fc")).toHaveLength(1);
    const run = await api.run("a b/c", { input_text: "hola" });
    expect(run).toMatchObject({ status: "completed", output: "Listo: hola" });
    expect(agentsControls(box).runs.map((r) => r.body)).toEqual([{ input_text: "hola" }]);
  });

  it("gives the validation's warnings", async () => {
    box.script("POST", "agents/validate-spec", {
      body: { warnings: [{ code: "unknown_tool", node: "t", message: "tool.x" }] },
    });
    expect(await api.validate(specOf())).toEqual([
      { code: "unknown_tool", node: "t", message: "tool.x" },
    ]);
  });
});
