// The publication, webhook, connector and secret calls against the fake box, and the box's two doors
// outside the API root: the signed webhook and the run with an API key.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import {
  AGENTS_RUN_DEMO_KEY,
  CHAT_ONLY_DEMO_KEY,
  agentPublicationControls,
  webhookSignature,
} from "../../../tests/fakebox/routes/agentPublication";
import { agentRunsControls } from "../../../tests/fakebox/routes/agentRuns";
import { seedAgent } from "../../../tests/fakebox/routes/agents";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { AgentsApiError, AgentsFetchError } from "../api";
import { classicPublicationApi, v3PublicationApi } from "./api";
import { runAddress } from "./snippets";

let box: FakeBox;
const classic = classicPublicationApi();
const v3 = v3PublicationApi();

beforeEach(async () => {
  box = await signedInBox();
  seedAgent(box, {
    id: "tienda",
    name: "Tienda",
    spec: { metadata: { name: "Tienda" }, trigger: { type: "schedule" }, graph: [] },
  });
});
afterEach(() => closeBox(box));

const fields = {
  slug: "tienda",
  allowed_origins: [],
  allowed_tools: [],
  rate_per_minute: 20,
  daily_max_messages: 500,
};

describe("publication and webhook", () => {
  it("reads a 404 as none and any other failure as a failure", async () => {
    expect(await classic.publication("tienda")).toBeNull();
    expect(await v3.webhook("tienda")).toBeNull();
    box.script("GET", "agents/:id/publication", { status: 500, body: { detail: "se cayó" } });
    await expect(classic.publication("tienda")).rejects.toThrow("se cayó");
    box.script("GET", "agents/:id/webhook", { status: 503 });
    await expect(v3.webhook("tienda")).rejects.toBeInstanceOf(AgentsFetchError);
  });

  it("gives the whole key only in the create answer", async () => {
    await classic.publish("tienda", fields);
    const made = await classic.createKey("tienda", "widget");
    const listed = await classic.publication("tienda");
    expect(made.key).toMatch(/^vpk_/);
    expect(listed?.keys).toHaveLength(1);
    expect(JSON.stringify(listed)).not.toContain(made.key);
    expect(made.key.startsWith(listed?.keys[0].key_prefix ?? "-")).toBe(true);
  });

  it("shows the box's issues of a refused publish", async () => {
    seedAgent(box, { id: "otra", name: "Otra" });
    await classic.publish("otra", fields);
    const refused = await classic.publish("tienda", fields).catch((e: unknown) => e);
    expect(refused).toBeInstanceOf(AgentsApiError);
    expect((refused as AgentsApiError).issues.map((i) => i.code)).toEqual(["slug_taken"]);
  });

  it("switches the agent to its webhook and back", async () => {
    const made = await v3.createWebhook("tienda");
    expect(made.secret).toMatch(/^whsec_/);
    expect((await v3.agent("tienda")).spec?.trigger?.type).toBe("webhook");
    expect((await v3.webhook("tienda"))?.secret).toBeNull();
    await v3.removeWebhook("tienda");
    expect((await v3.agent("tienda")).spec?.trigger?.type).toBe("schedule");
  });
});

describe("the box's doors for other programs", () => {
  const post = (url: string, body: string, headers: Record<string, string>) =>
    fetch(url, { method: "POST", body, headers });

  it("starts a run from a body signed with the webhook's secret, and refuses any other", async () => {
    const hook = await classic.createWebhook("tienda");
    const url = String(hook.url);
    const body = JSON.stringify({ evento: "nuevo_pedido", id: 42 });
    const t = Math.floor(Date.now() / 1000);
    const good = webhookSignature(String(hook.secret), t, body);
    const cases: [string, string, number][] = [
      ["signed", good, 202],
      ["another secret", webhookSignature("whsec_otro", t, body), 401],
      ["another body", webhookSignature(String(hook.secret), t, body + " "), 401],
      ["too old", webhookSignature(String(hook.secret), t - 3600, body), 401],
      ["no v1", `t=${t}`, 401],
    ];
    for (const [, signature, status] of cases) {
      const answer = await post(url, body, { "X-Velmora-Signature": signature });
      expect(answer.status).toBe(status);
    }
    const runs = agentRunsControls(box).records.filter((r) => r.trigger === "webhook");
    expect(runs.map((r) => r.input_text)).toEqual([body]);
  });

  it.each([
    [AGENTS_RUN_DEMO_KEY, 200],
    [CHAT_ONLY_DEMO_KEY, 403],
    ["vel_nada", 401],
  ])("a run with the key %s is answered %i", async (key, status) => {
    const answer = await post(runAddress(box.url, "tienda"), '{"input_text":"hola"}', {
      Authorization: `Bearer ${key}`,
      "Content-Type": "application/json",
    });
    expect(answer.status).toBe(status);
    const api = agentRunsControls(box).records.filter((r) => r.trigger === "api");
    expect(api).toHaveLength(status === 200 ? 1 : 0);
  });
});

describe("connectors", () => {
  it("is created from a silent server with its error, and a policy that drops a tool is refused", async () => {
    agentPublicationControls(box).silentMcp = true;
    await expect(v3.testConnector("http://10.0.0.9/mcp", undefined)).rejects.toThrow(
      "No respondió",
    );
    const silent = await v3.addConnector("mudo", "http://10.0.0.9/mcp", null);
    expect(silent.last_error).not.toBeNull();
    expect(silent.tools).toEqual([]);

    agentPublicationControls(box).silentMcp = false;
    const server = await v3.sync(silent.id);
    expect(server.tools.map((t) => t.registered_as)).toContain("tool.mcp.mudo.buscar_cliente");
    const [first, ...rest] = server.tools.map((t) => t.name);
    const dropped = Object.fromEntries(rest.map((name) => [name, server.tool_policy[name]]));
    await expect(v3.setPolicy(server.id, dropped)).rejects.toThrow(`falta la política de ${first}`);
  });
});

describe("secrets", () => {
  it("never come back with their value, and the name is encoded in DELETE", async () => {
    await v3.saveSecret("MI_LLAVE", "Otra", "sk-secreto-123");
    const again = await v3.saveSecret("MI_LLAVE", "Otra", "sk-otro");
    expect(again.replaced).toBe(true);
    const listed = await v3.secrets();
    expect(JSON.stringify(listed)).not.toContain("sk-");
    agentPublicationControls(box).secrets.set("A/B", {
      name: "A/B",
      kind: "Otra",
      value: "x",
      last_used_at: null,
      used_by: [],
    });
    await v3.removeSecret("A/B");
    expect(box.log.at(-1)?.path).toBe("/api/v1/agents/secrets/A%2FB");
    expect(box.log.at(-1)?.status).toBe(204);
  });

  it("answer 404 on a box without them", async () => {
    agentRunsControls(box).features = [];
    const refused = await v3.secrets().catch((e: unknown) => e);
    expect((refused as AgentsApiError).status).toBe(404);
  });
});
