// The classic agents routes keep what the tab leans on: a flat agent's two-step spec rebuilt from
// its flat fields, a pause that leaves the spec alone, a spec save left to the spec routes, and the
// rows of a table sorted by a column the table has.
import { describe, expect, it } from "vitest";
import { seedClassicDemo, seedTable } from "./agentsClassic";
import { seedAgentsV3Demo } from "./agentsV3";
import { useBoxCalls } from "./boxCalls";

const boxCalls = useBoxCalls();

const { call } = boxCalls;

const nodes = (agent: { spec: { graph: { node: string }[] } }) =>
  agent.spec.graph.map((s) => s.node);

describe("fake box classic agents", () => {
  it("rebuilds a flat agent's two-step spec on each flat change, and not on a pause", async () => {
    const made = await call("POST", "agents/", { name: "Diario", output_channel: "telegram" });
    expect([made.status, nodes(made.body)]).toEqual([201, ["llm.chat", "notify.telegram"]]);
    const id = encodeURIComponent(made.body.id);
    const changed = await call("PUT", `agents/${id}`, {
      output_channel: "file",
      system_prompt: "x",
    });
    expect(nodes(changed.body)).toEqual(["llm.chat", "notify.file"]);
    expect(changed.body.spec.graph[0].config.system_prompt).toBe("x");
    const paused = await call("PUT", `agents/${id}`, { is_enabled: false });
    expect([paused.body.is_enabled, paused.body.version]).toEqual([false, changed.body.version]);
    const spec = {
      ...changed.body.spec,
      graph: [...changed.body.spec.graph, changed.body.spec.graph[1]],
    };
    const saved = await call("PUT", `agents/${id}`, { spec });
    expect(saved.body.spec.graph).toHaveLength(3);
    expect((await call("GET", "agents/")).body.map((a: { name: string }) => a.name)).toEqual([
      "Diario",
    ]);
  });

  it("lists what each change left, though the list is written once per change", async () => {
    const list = async () =>
      (await call("GET", "agents/")).body.map((a: { name: string; is_enabled: boolean }) =>
        [a.name, a.is_enabled].join(":"),
      );
    const first = await call("POST", "agents/", { name: "Uno" });
    expect(await list()).toEqual(["Uno:true"]);
    boxCalls.box.clock.advance(1_000);
    const second = await call("POST", "agents/", { name: "Dos" });
    expect(await list()).toEqual(["Dos:true", "Uno:true"]);
    await call("PUT", `agents/${encodeURIComponent(first.body.id)}`, { is_enabled: false });
    expect(await list()).toEqual(["Dos:true", "Uno:false"]);
    await call("POST", `agents/${encodeURIComponent(second.body.id)}/kill`);
    expect(await list()).toEqual(["Dos:false", "Uno:false"]);
    await call("DELETE", `agents/${encodeURIComponent(first.body.id)}`);
    expect(await list()).toEqual(["Dos:false"]);
  });

  it("refuses an agent without a name and a spec without steps", async () => {
    expect((await call("POST", "agents/", { name: " " })).status).toBe(422);
    const empty = await call("POST", "agents/", {
      name: "x",
      spec: { graph: [] },
      is_enabled: false,
    });
    expect([empty.status, empty.body.detail.issues[0].code]).toEqual([422, "empty_graph"]);
  });

  it("sorts rows by a column of the table, backwards with a dash, and refuses another", async () => {
    seedTable(boxCalls.box, { name: "a&b", columns: ["n"], rows: [{ n: 2 }, { n: 10 }, { n: 1 }] });
    const rows = async (order: string) =>
      call("GET", `tables/a%26b/rows?limit=2&offset=0&order_by=${encodeURIComponent(order)}`);
    expect((await rows("n")).body).toEqual({
      columns: ["n"],
      rows: [{ n: 1 }, { n: 2 }],
      total: 3,
    });
    expect((await rows("-n")).body.rows).toEqual([{ n: 10 }, { n: 2 }]);
    expect((await rows("x")).status).toBe(422);
  });

  it("serves both pages from one store: both demos, every agent with flat fields, one template list", async () => {
    seedClassicDemo(boxCalls.box);
    seedAgentsV3Demo(boxCalls.box);
    const agents = (await call("GET", "agents/")).body;
    expect(agents).toHaveLength(6);
    const weekly = agents.find((a: { id: string }) => a.id === "gastos");
    expect([weekly.trigger_type, weekly.is_enabled, weekly.spec.trigger.type]).toEqual([
      "manual",
      true,
      "cron",
    ]);
    const renamed = await call("PUT", "agents/gastos", { name: "Gastos", is_enabled: false });
    expect([renamed.body.name, renamed.body.version]).toEqual(["Gastos", weekly.version]);
    expect((await call("GET", "tables/")).body.map((t: { name: string }) => t.name)).toEqual([
      "pedidos",
      "contactos",
      "gastos",
      "facturas",
    ]);
    const ids = (await call("GET", "agents/templates")).body.templates.map(
      (t: { id: string }) => t.id,
    );
    expect(new Set(ids).size).toBe(ids.length);
    const made = await call("POST", "agents/from-template", {
      template: "facturas",
      params: { carpeta: "Cuentas" },
    });
    expect([made.status, made.body.created_agents]).toEqual([201, [expect.any(String)]]);
  });
});
