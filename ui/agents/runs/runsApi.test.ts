import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import {
  agentRunsControls,
  seedRun,
  seedWaitingRun,
} from "../../../tests/fakebox/routes/agentRuns";
import { seedAgent } from "../../../tests/fakebox/routes/agents";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { AgentsApiError, AgentsFetchError } from "../api";
import { specOf, step } from "../testSpecs";
import { classicRunsApi, createRunsApi, exportName, v3RunsApi } from "./runsApi";
import { agentsRequest } from "../api";

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
  seedAgent(box, {
    id: "a/b",
    name: "Avisos",
    spec: specOf(
      step("chat", "llm.chat", { task: "$inputs.input_text" }, { system_prompt: "Sé breve" }),
    ),
  });
});
afterEach(async () => {
  await closeBox(box);
});

const classic = classicRunsApi();
const v3 = v3RunsApi();

describe("runs", () => {
  it("lists a page of runs and opens one with its trace, ids encoded in the paths", async () => {
    seedRun(box, {
      id: "r 1",
      agent_id: "a/b",
      node_runs: [{ id: "n1", node_id: "chat", status: "success" }],
    });
    seedRun(box, { id: "r2", agent_id: "a/b" });
    const page = await classic.runs("a/b", 20, 0);
    expect([page.total, page.runs.map((r) => r.id), page.runs[0].node_runs]).toEqual([
      2,
      ["r2", "r 1"],
      null,
    ]);
    const [listed] = box.requests("GET", "agents/a%2Fb/runs");
    expect(listed.query).toEqual({ limit: "20", offset: "0" });
    const opened = await classic.run("a/b", "r 1");
    expect(opened.node_runs?.map((n) => n.node_id)).toEqual(["chat"]);
    expect(box.requests("GET", "agents/a%2Fb/runs/r%201")).toHaveLength(1);
  });

  it("approves with the classic body and with the v3 exclusions", async () => {
    const items = [
      { para: "Ana", texto: "Hola" },
      { para: "Luis", texto: "Hola" },
    ];
    seedWaitingRun(box, {
      id: "w1",
      agent_id: "a/b",
      waiting_node: "ok",
      pending_input: { mensajes: items },
    });
    seedWaitingRun(box, {
      id: "w2",
      agent_id: "a/b",
      waiting_node: "ok",
      pending_input: { mensajes: items },
    });
    seedWaitingRun(box, {
      id: "w3",
      agent_id: "a/b",
      waiting_node: "ok",
      pending_input: { mensajes: items },
    });
    expect((await classic.waiting()).total).toBe(3);
    expect((await classic.approveClassic("a/b", "w1", true)).status).toBe("success");
    expect((await v3.approveV3("a/b", "w2", { approved: true, exclude: [1] })).output_text).toBe(
      "Mandé 1 de 2.",
    );
    expect((await v3.approveV3("a/b", "w3", { approved: true, exclude: [0, 1] })).status).toBe(
      "error",
    );
    expect(box.requests("POST", "agents/a%2Fb/runs/w1/approve")[0].body).toEqual({
      approved: true,
      by: "web",
    });
    const refusal = await v3.approveV3("a/b", "w3", { approved: true }).catch((e: unknown) => e);
    expect(refusal).toBeInstanceOf(AgentsFetchError);
    expect((refusal as AgentsFetchError).detalle).toBe("La ejecución no espera aprobación");
  });

  it("rates a run with a null note and turns it into a test in a new version", async () => {
    seedRun(box, { id: "r1", agent_id: "a/b", input_text: "hola" });
    expect(await classic.feedback("a/b", "r1", "down", null)).toEqual({
      rating: "down",
      rating_note: "",
    });
    expect(box.requests("POST", "agents/a%2Fb/runs/r1/feedback")[0].body).toEqual({
      rating: "down",
      note: null,
    });
    const version = await classic.toTest("a/b", "r1", {
      name: "hola",
      expect: { $output: { not_empty: true } },
    });
    expect(version).toBe(2);
    expect((await classic.tests("a/b")).tests.map((t) => t.name)).toEqual(["hola"]);
    expect((await classic.versions("a/b")).map((v) => [v.version, v.created_by])).toEqual([
      [2, "to-test:hola"],
      [1, "web"],
    ]);
    const again = await classic.toTest("a/b", "r1", { name: "hola" }).catch((e: unknown) => e);
    expect([(again as AgentsApiError).status, (again as AgentsApiError).message]).toEqual([
      409,
      "Ya hay una prueba «hola»",
    ]);
  });

  it("saves an export under the answer's name and fails with the status", async () => {
    seedRun(box, { id: "0123456789", agent_id: "a/b" });
    const saved: [string, string, string][] = [];
    const api = createRunsApi({
      call: (path, init) => agentsRequest(path, init),
      save: async (response, name) => {
        saved.push([
          response.headers.get("Content-Disposition") ?? "",
          name,
          await response.text(),
        ]);
        return name;
      },
    });
    await api.exportRun("a/b", "0123456789", "md", exportName("0123456789", "md"));
    expect(saved[0].slice(0, 2)).toEqual([
      'attachment; filename="auditoria-0123456789.md"',
      "run-01234567.md",
    ]);
    expect(saved[0][2]).toContain("# Auditoría de la ejecución 0123456789");
    const missing = await api.exportRun("a/b", "nada", "json", "x").catch((e: unknown) => e);
    expect((missing as AgentsApiError).status).toBe(404);
  });
});

describe("tests, suggestions, kill and the pause", () => {
  it("runs the tests, all or by name, and keeps the results newest first", async () => {
    seedRun(box, { id: "r1", agent_id: "a/b", input_text: "bien" });
    seedRun(box, { id: "r2", agent_id: "a/b", input_text: "esto falla" });
    await classic.toTest("a/b", "r1", { name: "bien" });
    await classic.toTest("a/b", "r2", { name: "mal" });
    const all = await classic.runTests("a/b");
    expect([all.passed, all.total, all.results.map((r) => [r.name, r.passed])]).toEqual([
      1,
      2,
      [
        ["bien", true],
        ["mal", false],
      ],
    ]);
    await classic.runTests("a/b", ["mal"]);
    expect(box.requests("POST", "agents/a%2Fb/tests/run").map((r) => r.body)).toEqual([
      {},
      { names: ["mal"] },
    ]);
    expect((await classic.tests("a/b")).runs.map((r) => r.name)).toEqual(["mal", "bien", "mal"]);
  });

  it("suggests a prompt for an llm step only", async () => {
    const suggestion = await classic.suggestPrompt("a/b", "chat");
    expect(suggestion).toMatchObject({ field: "system_prompt", examples_used: 0 });
    expect(suggestion.new_prompt.startsWith("Sé breve\n")).toBe(true);
    await expect(classic.suggestPrompt("a/b", "otro")).rejects.toThrow("Paso llm no encontrado");
  });

  it("stops the runs in flight, and a paused box refuses to start runs", async () => {
    seedRun(box, { id: "r1", agent_id: "a/b", status: "running" });
    expect(await v3.kill("a/b")).toBe(1);
    expect(await v3.kill("a/b")).toBe(0);
    await v3.pauseAll();
    expect((await v3.allUsage()).paused).toBe(true);
    await expect(v3.start("a/b", { input_text: "x" })).rejects.toThrow(
      "Los agentes están en pausa",
    );
    await v3.resumeAll();
    expect(await v3.allUsage()).toMatchObject({
      paused: false,
      features: agentRunsControls(box).features,
    });
  });

  it("reads usage and sorts the metrics newest version first, none as the oldest", async () => {
    agentRunsControls(box).metrics.set("a/b", [
      { spec_version: 1, runs: 3 },
      { spec_version: null, runs: 1 },
      { spec_version: 4, runs: 2 },
    ]);
    expect((await classic.metrics("a/b")).map((m) => m.spec_version)).toEqual([4, 1, null]);
    agentRunsControls(box).usage.set("a/b", {
      tokens_today: 900,
      budget: { daily_max_tokens: 1000 },
    });
    expect(await classic.usage("a/b")).toMatchObject({
      tokens_today: 900,
      daily_max_tokens: 1000,
      approval_timeout_hours: 72,
    });
  });
});
