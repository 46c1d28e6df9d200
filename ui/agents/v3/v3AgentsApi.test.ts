import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { seedAgent } from "../../../tests/fakebox/routes/agents";
import { agentsV3Controls, proposedSpec, seedTable } from "../../../tests/fakebox/routes/agentsV3";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { AgentsFetchError } from "../api";
import { v3RunsApi } from "../runs/runsApi";
import { nodeRunOutcomes } from "../runs/trace";
import { createV3AgentsApi, detalleOr } from "./v3AgentsApi";
import { testFailureText } from "./wizard";

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(async () => {
  await closeBox(box);
});

const saved: [string, string][] = [];
const api = createV3AgentsApi({
  save: async (response, name) => {
    saved.push([name, await response.text()]);
    return name;
  },
});

describe("proposals", () => {
  it.each([
    [{ tabla: "gastos", entregar_en: "" }, { tabla: "gastos" }],
    [{ tabla: "", entregar_en: "hilo" }, { entregar_en: "hilo" }],
    [{ tabla: "", entregar_en: "" }, undefined],
  ])("sends only the hints given: %j", async (hints, sent) => {
    const proposal = await api.propose("Cada viernes súmame lo que gasté", hints);
    expect(box.requests("POST", "agents/propose")[0].body).toEqual(
      sent
        ? { description: "Cada viernes súmame lo que gasté", hints: sent }
        : { description: "Cada viernes súmame lo que gasté" },
    );
    expect(proposal).toMatchObject({
      name: "Resumen de gastos",
      question: { yes: "Sí, siempre", no: "Solo si gasté" },
    });
  });

  it("reads the box's issues and tells a 502 by its status", async () => {
    box.script("POST", "agents/propose", {
      body: { spec: { graph: [] }, issues: [{ message: "Falta la tabla" }, "Sin canal"] },
    });
    expect((await api.propose("algo que se repite", {})).issues).toEqual([
      "Falta la tabla",
      "Sin canal",
    ]);
    box.script("POST", "agents/propose", { status: 502, body: {} });
    const failure = await api.propose("algo que se repite", {}).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(AgentsFetchError);
    expect((failure as AgentsFetchError).status).toBe(502);
    expect(detalleOr(failure, "No pude armar el agente")).toBe("No pude armar el agente");
  });

  it("the fake box also reads the classic hints", () => {
    const spec = proposedSpec("Cuando llegue una factura", {
      table: "cuentas",
      channel: "voice",
    }).spec;
    expect(spec.graph.map((s) => [s.node, s.config])).toContainEqual([
      "table.append",
      { table: "cuentas" },
    ]);
    expect(spec.graph.at(-1)?.node).toBe("notify.voice");
  });
});

describe("agents and templates", () => {
  it("creates from a template paused and lists the agents it made beside it", async () => {
    const made = await api.fromTemplate("facturas", { carpeta: "Cuentas" });
    expect(box.requests("POST", "agents/from-template")[0].body).toEqual({
      template: "facturas",
      params: { carpeta: "Cuentas" },
      is_enabled: false,
    });
    expect(made.agent).toMatchObject({ name: "Facturas que llegan", is_enabled: false });
    expect(made.created).toHaveLength(1);
    await api.remove(made.created[0]);
    expect((await api.agents()).map((a) => a.name)).toEqual(["Facturas que llegan"]);
  });

  it("puts ids and table names into the path encoded", async () => {
    seedAgent(box, { id: "a/b", name: "Raro" });
    await api.update("a/b", { is_enabled: false });
    expect(box.requests("PUT", "agents/a%2Fb")[0].body).toEqual({ is_enabled: false });
    seedTable(box, "mis gastos/2026", 3);
    const rows = await api.rows("mis gastos/2026", 2, 1);
    expect([rows.total, rows.rows.map((r) => r.concepto)]).toEqual([3, ["Fila 2", "Fila 3"]]);
    expect(box.requests("GET", "tables/mis%20gastos%2F2026/rows")[0].query).toEqual({
      limit: "2",
      offset: "1",
    });
    await expect(api.exportTable("mis gastos/2026", "csv")).resolves.toBe("mis gastos/2026.csv");
    expect(saved.at(-1)?.[1].split("\n")[0]).toBe("fecha,concepto,monto");
  });

  it("a dry run leaves a trace whose failure reads without its exception name", async () => {
    const agent = await api.create({
      name: "Gastos",
      description: "",
      spec: proposedSpec("", {}).spec,
      is_enabled: false,
    });
    agentsV3Controls(box).dryRunError = `ValueError: ${"la tabla no existe ".repeat(20)}`;
    const runs = v3RunsApi();
    const started = await runs.start(agent.id, { input_text: "", dry_run: true });
    const run = await runs.run(agent.id, started.id);
    expect(nodeRunOutcomes(run.node_runs ?? []).slice(1)).toEqual([
      "No corrió: falló un paso anterior",
      "No corrió: falló un paso anterior",
    ]);
    const said = testFailureText(run.error);
    expect([said.startsWith("la tabla no existe"), said.length, said.endsWith("…")]).toEqual([
      true,
      240,
      true,
    ]);
  });
});

describe("spec validation in the fake box", () => {
  it("refuses a file trigger without a file input", async () => {
    const spec = { trigger: { type: "source_event", source: "entrada" }, inputs: [], graph: [] };
    const refused = await fetch(`${box.url}/api/v1/agents/validate-spec`, {
      method: "POST",
      headers: {
        "Content-Type": "application/json",
        Authorization: `Bearer ${String(box.state.sessionReply("p-ana", null).access_token)}`,
      },
      body: JSON.stringify({ spec }),
    });
    expect(refused.status).toBe(422);
    expect(JSON.stringify(await refused.json())).toContain("trigger_source_input");
  });
});
