// An agent's ways out to the world in Chromium against the fake box, as a new user tries them on the
// harness page: a chat agent published, a key made and its widget copied through the host; the bash
// command pasted into a real shell with curl and the demo key, whose run shows in the history; a
// signed webhook made with its secret shown once and a body signed as the Python example says; a
// connector added and its tools' effects cycled, each change sending every tool's policy; a secret
// stored that shows only masked.
import type { Page } from "@playwright/test";
import { execFile } from "node:child_process";
import { createHmac } from "node:crypto";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import type { BrowserFakeHost } from "../../fake-host";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { AGENTS_RUN_DEMO_KEY } from "../../fakebox/routes/agentPublication";
import { agentRunsControls } from "../../fakebox/routes/agentRuns";
import { seedAgent } from "../../fakebox/routes/agents";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";
import type * as EditorPage from "./editorPage";

const HARNESS = fileURLToPath(new URL("./editorPage.tsx", import.meta.url));
const run = promisify(execFile);

type Scene = Window & { velmoraAgents: typeof EditorPage };

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  seedAgent(box, {
    id: "tienda",
    name: "Tienda Ñandú",
    spec: { metadata: { name: "Tienda Ñandú" }, trigger: { type: "chat" }, graph: [] },
  });
  seedAgent(box, {
    id: "pedidos",
    name: "Pedidos",
    spec: { metadata: { name: "Pedidos" }, trigger: { type: "schedule" }, graph: [] },
  });
});

test.afterEach(async () => {
  await box.stop();
});

async function open(
  host: BrowserFakeHost,
  agentId: string,
  design: "classic" | "v3",
): Promise<{ page: Page; errors: string[] }> {
  const page = await host.openWindow("main", "/index.html");
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.setViewportSize({ width: 1300, height: 1000 });
  await loadModule(page, HARNESS, "velmoraAgents", { VITE_BOX_URL: box.url });
  const reply = box.state.sessionReply("p-ana", null);
  await page.evaluate(
    ([access, refresh, id, which]) =>
      (window as unknown as Scene).velmoraAgents.mountPublication(
        access,
        refresh,
        id,
        which as "classic" | "v3",
      ),
    [String(reply.access_token), String(reply.refresh_token), agentId, design],
  );
  return { page, errors };
}

const tab = (page: Page, name: string) =>
  page.getByRole("navigation", { name: "Pestañas del agente" }).getByRole("button", { name });
const said = (page: Page) => page.getByRole("list", { name: "Avisos dados" });

test("classic: a chat agent is published, a key made and its widget copied, and the bash command starts a run", async ({
  host,
}) => {
  const { page, errors } = await open(host, "tienda", "classic");
  const publish = page
    .getByRole("region", { name: "Publicar" })
    .getByRole("button", { name: "Publicar" });
  const slug = page.getByLabel("Dirección (slug)");
  await expect(slug).toHaveValue("tienda-nandu");

  // Every error shows at once, and nothing goes to the box while one stands.
  await slug.fill("ab");
  await page.getByLabel("Orígenes permitidos (uno por línea)").fill("https://x.com/, x.com");
  await page.getByLabel("Mensajes por minuto (por llave y por IP)").fill("0");
  await publish.click();
  await expect(page.getByText(/^Minúsculas, dígitos y guiones/)).toBeVisible();
  await expect(
    page.getByText("Origen inválido: x.com. Usa https://dominio[:puerto] o * (cualquiera)."),
  ).toBeVisible();
  await expect(page.getByText("Entre 1 y 600 mensajes por minuto.")).toBeVisible();
  expect(box.requests("POST", "agents/tienda/publish")).toHaveLength(0);

  await slug.fill("tienda-nandu");
  await page
    .getByLabel("Orígenes permitidos (uno por línea)")
    .fill("https://x.com/, https://x.com");
  await page.getByLabel("Mensajes por minuto (por llave y por IP)").fill("30");
  await page.getByRole("button", { name: "web_fetch" }).click();
  await publish.click();
  await expect(page.getByText("Publicado. Crea una llave para el widget.")).toBeVisible();
  expect(box.requests("POST", "agents/tienda/publish")[0].body).toEqual({
    slug: "tienda-nandu",
    allowed_origins: ["https://x.com"],
    allowed_tools: ["web_fetch"],
    rate_per_minute: 30,
    daily_max_messages: 500,
  });
  await expect(page.getByText("activa", { exact: true })).toBeVisible();
  await expect(page.getByText("Límites: 30 por minuto · 500 por día")).toBeVisible();

  // A key with no name is the widget's; the whole key shows once and goes into the snippet.
  const keys = page.getByRole("region", { name: "Llaves" });
  await keys.getByRole("button", { name: "Crear" }).click();
  const made = keys.getByRole("status").locator("code");
  await expect(made).toHaveText(/^vpk_/);
  expect(box.requests("POST", "agents/tienda/publication/keys")[0].body).toEqual({
    name: "widget",
  });
  const key = String(await made.textContent());
  const snippet = keys.locator("pre");
  await expect(snippet).toContainText(`data-key="${key}"`);
  await expect(keys.getByText(/^widget · vpk_\w+… · último uso nunca$/)).toBeVisible();
  await keys.locator("pre + button").click();
  await expect(keys.getByRole("button", { name: "Copiado" })).toBeVisible();
  expect(host.clipboard).toBe(await snippet.textContent());

  // Leaving the view drops the key: back on the tab, only its prefix and the placeholder are left.
  await tab(page, "API").click();
  await tab(page, "Publicar").click();
  await expect(keys.locator("pre")).toContainText('data-key="TU_LLAVE"');
  expect(await page.content()).not.toContain(key);

  // The bash command as shown, pasted into a shell with the demo key, starts a run.
  await tab(page, "API").click();
  const bash = page.getByRole("figure", { name: "bash / macOS / Linux" }).locator("pre");
  await expect(bash).toContainText(`${box.url}/velmora/v1/agents/tienda/run`);
  const { stdout } = await run("bash", ["-c", String(await bash.textContent())], {
    env: { ...process.env, VELMORA_KEY: AGENTS_RUN_DEMO_KEY },
  });
  expect(JSON.parse(stdout)).toMatchObject({ status: "success", output: "Listo: hola" });
  await tab(page, "Historial").click();
  await expect(page.getByRole("region", { name: "Ejecuciones" }).getByText("hola")).toBeVisible();
  expect(errors).toEqual([]);
});

test("classic: a webhook shows its secret once and takes a body signed as the Python example says", async ({
  host,
}) => {
  const { page, errors } = await open(host, "pedidos", "classic");
  await tab(page, "API").click();
  await page.getByRole("button", { name: "Crear webhook" }).click();
  const secret = page.getByRole("status").locator("code");
  await expect(secret).toHaveText(/^whsec_/);
  await expect(page.getByText("Disparador: webhook")).toBeVisible();
  const url = String(
    await page
      .getByText(/^URL: /)
      .locator("code")
      .textContent(),
  );
  const python = page.getByRole("figure", { name: "Ejemplo (Python) — cómo firmar cada POST" });
  await expect(python).toContainText(`"${url}"`);
  await expect(python).toContainText('SECRETO = "whsec_…"');

  // Signed as the example does: HMAC-SHA256 of t + "." + the body, keyed with the secret.
  const value = String(await secret.textContent());
  const body = JSON.stringify({ evento: "nuevo_pedido", id: 42 });
  const t = String(Math.floor(Date.now() / 1000));
  const signed = (key: string) =>
    `t=${t},v1=${createHmac("sha256", key).update(`${t}.${body}`).digest("hex")}`;
  const send = (signature: string) =>
    fetch(url, { method: "POST", body, headers: { "X-Velmora-Signature": signature } });
  expect((await send(signed(value))).status).toBe(202);
  expect((await send(signed(`${value}x`))).status).toBe(401);

  // Gone once the view is left.
  await tab(page, "Publicar").click();
  await tab(page, "API").click();
  await expect(
    page.getByText("El secreto no se vuelve a mostrar. Si lo perdiste, rota el hook."),
  ).toBeVisible();
  expect(await page.content()).not.toContain(value);
  expect(errors).toEqual([]);
});

test("v3: a webhook with its secret once, a connector's effects cycled, and a secret kept masked", async ({
  host,
}) => {
  const { page, errors } = await open(host, "pedidos", "v3");
  await expect(page.getByText(/^Este agente no se publica en la web/)).toBeVisible();
  await page.getByRole("button", { name: "Crear un webhook" }).click();
  await page.getByRole("alertdialog").getByRole("button", { name: "Crearlo" }).click();
  await expect(said(page).getByText("Creé el webhook")).toBeVisible();
  await expect(page.getByText("Disparador: webhook")).toBeVisible();
  expect(box.requests("GET", "agents/pedidos").length).toBeGreaterThanOrEqual(2);
  await expect(page.getByText(", o con este webhook firmado:")).toBeVisible();
  const secret = page.getByText(/^whsec_/);
  await expect(secret).toBeVisible();
  const value = String(await secret.textContent());
  await page.getByRole("button", { name: "Copiar" }).click();
  await expect(page.getByRole("button", { name: "Copiado" })).toBeVisible();
  await expect(said(page).getByText("Copiado")).toBeVisible();
  expect(host.clipboard).toBe(value);
  await page.getByRole("button", { name: "API de Velmora" }).click();
  await expect(page.getByText("Abierta: integrations")).toBeVisible();

  // A connector from its typed name, tried, then added.
  await tab(page, "Conectores").click();
  expect(await page.content()).not.toContain(value);
  await expect(page.getByText("Todavía no conectas ninguno.")).toBeVisible();
  await page.getByLabel("Nombre").fill("Mi Inventario");
  await expect(page.getByText("mi_inventario", { exact: true })).toBeVisible();
  await page.getByLabel("Dirección").fill("http://10.0.0.7:8000/mcp");
  await page.getByRole("button", { name: "Probar conexión" }).click();
  await expect(page.getByText("Encontré 3 herramientas")).toBeVisible();
  await page.getByRole("button", { name: "Agregarlo" }).click();
  await expect(said(page).getByText("Agregué mi_inventario: 3 herramientas")).toBeVisible();
  await page.getByRole("button", { name: /^mi_inventario/ }).click();

  // From "Sale de tu casa" one click reads only, and three more come back to it; each PUT holds
  // every tool's policy with only this one changed.
  const effect = page.getByRole("button", { name: /^Qué hace crear_factura:/ });
  const seen: string[] = [];
  for (const label of [
    "Solo lee",
    "Escribe en tu casa",
    "Sale de tu casa",
    "Solo lee",
    "Escribe en tu casa",
    "Sale de tu casa",
  ]) {
    await effect.click();
    await expect(effect).toHaveText(label);
    seen.push(label);
  }
  const puts = box
    .requests("PUT", "agents/mcp/mcp-1")
    .map((r) => r.body as { tool_policy: Record<string, Record<string, boolean>> });
  expect(puts).toHaveLength(seen.length);
  const conservative = { effect: true, taint_source: true, writes: true, approval: true };
  for (const put of puts) {
    expect(Object.keys(put.tool_policy).sort()).toEqual([
      "buscar_cliente",
      "crear_factura",
      "enviar_correo",
    ]);
    expect(put.tool_policy.buscar_cliente).toEqual(conservative);
    expect(put.tool_policy.enviar_correo).toEqual(conservative);
  }
  expect(
    puts.map((p) => [p.tool_policy.crear_factura.effect, p.tool_policy.crear_factura.writes]),
  ).toEqual([
    [false, false],
    [false, true],
    [true, true],
    [false, false],
    [false, true],
    [true, true],
  ]);
  const approval = page.getByRole("switch", { name: "Pedir aprobación para enviar_correo" });
  await expect(approval).toHaveAttribute("aria-checked", "true");
  await approval.click();
  await expect(approval).toHaveAttribute("aria-checked", "false");
  const last = box.requests("PUT", "agents/mcp/mcp-1").at(-1)?.body as {
    tool_policy: Record<string, Record<string, boolean>>;
  };
  expect(last.tool_policy.enviar_correo).toEqual({ ...conservative, approval: false });

  // A secret: the name upper-cased as typed, the value gone once sent, only the mask shown.
  await tab(page, "Llaves").click();
  const name = page.getByPlaceholder("NOMBRE_DE_LA_VARIABLE");
  await page.getByRole("button", { name: "OpenAI" }).click();
  await expect(name).toHaveValue("OPENAI_API_KEY");
  await name.fill("a");
  await expect(name).toHaveValue("A");
  await page.getByLabel("Valor").fill("sk-prueba-123");
  await expect(page.getByRole("button", { name: "Guardar" })).toBeDisabled();
  await name.fill("mi_token");
  await expect(name).toHaveValue("MI_TOKEN");
  await page.getByRole("button", { name: "Guardar" }).click();
  await expect(said(page).getByText("Guardé la llave cifrada")).toBeVisible();
  await expect(page.getByText("MI_TOKEN", { exact: true })).toBeVisible();
  await expect(page.getByText("••••••••")).toBeVisible();
  expect(box.requests("POST", "agents/secrets")[0].body).toEqual({
    name: "MI_TOKEN",
    kind: "OpenAI",
    value: "sk-prueba-123",
  });
  await expect(page.getByLabel("Valor")).toHaveValue("");
  const stored = await page.evaluate(() => JSON.stringify({ ...localStorage, ...sessionStorage }));
  expect(stored).not.toContain("sk-prueba-123");
  expect(await page.content()).not.toContain("sk-prueba-123");

  await page.getByRole("button", { name: "Borrar" }).click();
  await page.getByRole("alertdialog").getByRole("button", { name: "Sí" }).click();
  await expect(said(page).getByText("Borré MI_TOKEN")).toBeVisible();
  expect(box.requests("DELETE", "agents/secrets/MI_TOKEN")).toHaveLength(1);
  expect(errors).toEqual([]);
});

test("v3 on an older box: no approval switch and no keys, each with its note", async ({ host }) => {
  agentRunsControls(box).features = ["dry_run"];
  const { page, errors } = await open(host, "pedidos", "v3");
  await tab(page, "Llaves").click();
  await expect(
    page.getByText(
      "Tu caja todavía no guarda llaves para tus agentes. Actualiza tu caja para usarlo.",
    ),
  ).toBeVisible();
  expect(box.requests("GET", "agents/secrets")).toHaveLength(0);

  await tab(page, "Conectores").click();
  await page.getByLabel("Nombre").fill("crm");
  await page.getByLabel("Dirección").fill("https://crm.example/mcp");
  await page.getByRole("button", { name: "Probar conexión" }).click();
  await page.getByRole("button", { name: "Agregarlo" }).click();
  await page.getByRole("button", { name: /^crm/ }).click();
  await expect(page.getByText("Actualiza tu caja").first()).toBeVisible();
  await expect(page.getByRole("switch")).toHaveCount(0);
  expect(errors).toEqual([]);
});
