// The v3 agents page as Ana meets it: her agents with their run strips, a new agent described,
// asked about, tested dry with a file and activated (after the box once fails to propose), a
// template's trial cancelled while the box refuses one deletion, a box without dry runs, a pause
// the box refuses, an "always" approval that re-choosing leaves alone, and a table's pages.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { agentRunsControls } from "../../fakebox/routes/agentRuns";
import { agentsControls, seedAgent } from "../../fakebox/routes/agents";
import { agentsV3Controls, seedAgentsV3Demo } from "../../fakebox/routes/agentsV3";
import { expect, test } from "../fixtures";
import { openAgentsV3 } from "./openAgentsV3";

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  seedAgentsV3Demo(box);
});

test.afterEach(async () => {
  await box.stop();
});

const agentIds = () => [...agentsControls(box).agents.keys()];

test("the list shows each agent's state, trigger, error and strip; the first-visit note opens the wizard", async ({
  context,
  host,
}) => {
  const main = await openAgentsV3(context, host, box, { firstVisit: true });
  const weekly = main.getByRole("article", { name: "Resumen de gastos" });
  await expect(weekly.getByText("Cada viernes a las 18:00")).toBeVisible();
  await expect(weekly.getByText("Activo")).toBeVisible();
  await expect(
    weekly.getByRole("img", { name: "Últimas 14 ejecuciones" }).locator("span"),
  ).toHaveCount(14);
  await expect(weekly.locator(".ag3-slot.empty")).toHaveCount(4);

  const invoices = main.getByRole("article", { name: "Facturas que llegan" });
  await expect(invoices.getByText("Con error")).toBeVisible();
  await expect(invoices.getByText("ValueError: el PDF no tenía texto")).toBeVisible();

  await main.getByRole("button", { name: "Con error", exact: true }).click();
  await expect(weekly).toHaveCount(0);
  await main.getByRole("searchbox", { name: "Buscar agentes" }).fill("nada así");
  await expect(main.getByText("No hay agentes con ese filtro.")).toBeVisible();

  await main
    .getByRole("button", { name: "«Cada lunes, recuérdame a quién le debo una factura»" })
    .click();
  await expect(main.getByRole("textbox", { name: "Qué quieres que haga" })).toHaveValue(
    "Cada lunes, recuérdame a quién le debo una factura",
  );
  expect(await main.evaluate(() => window.localStorage.getItem("v3_pv_agentes"))).toBe("1");
});

test("a described agent: one failed proposal, its question answered, tested dry with a file and activated", async ({
  context,
  host,
}) => {
  const main = await openAgentsV3(context, host, box);
  const before = agentIds();
  await main.getByRole("button", { name: "Nuevo agente" }).click();
  await main
    .getByRole("textbox", { name: "Qué quieres que haga" })
    .fill("Cuando llegue una factura, guárdala y anótala");
  await main
    .getByRole("group", { name: "Entregar en" })
    .getByRole("button", { name: "Voz" })
    .click();

  box.script("POST", "agents/propose", { status: 502, body: { detail: "el modelo no respondió" } });
  await main.getByRole("button", { name: "Armar el agente" }).click();
  await expect(
    main.getByText("Velmora no pudo armarlo esta vez. Dilo de otra forma o intenta de nuevo."),
  ).toBeVisible();
  await main.getByRole("button", { name: "Armar el agente" }).click();

  await expect(
    main.getByText(/^Entendí esto: Cuando llega un archivo a Mi Nube: leo el archivo/),
  ).toBeVisible();
  const asked = main.getByRole("group", { name: "Velmora pregunta" });
  await expect(
    asked.getByText("¿Te aviso también las semanas en que no gastaste nada?"),
  ).toBeVisible();
  await expect(main.getByRole("button", { name: "Probarlo en seco" })).toBeDisabled();
  await asked.getByRole("button", { name: "Solo si gasté" }).click();
  await expect(asked).toHaveCount(0);

  const touches = main.getByRole("complementary", { name: "Qué puede tocar" });
  await expect(touches.getByText("Lo anoto en facturas")).toBeVisible();
  await expect(touches.getByText("Te escribe solo a ti")).toBeVisible();
  await expect(main.getByRole("button", { name: "Probarlo en seco" })).toBeDisabled();
  await main.getByRole("textbox", { name: "Archivo para la prueba" }).fill("Documentos/luz.pdf");
  await main.getByRole("button", { name: "Probarlo en seco" }).click();

  await expect(main.getByText("Así te lo diría por voz")).toBeVisible();
  await expect(main.getByText("Nada se envió: es una prueba.")).toBeVisible();
  await expect(main.getByText("1 fila nueva en facturas")).toBeVisible();
  await main.getByRole("button", { name: "Se ve bien" }).click();
  await main.getByRole("textbox", { name: "Nombre" }).fill("Mis facturas");
  await expect(main.getByText(/^Correrá cuando llega un archivo a Mi Nube\./)).toBeVisible();
  await main.getByRole("button", { name: "Activar el agente" }).click();
  await expect(main.getByText("Activé «Mis facturas»")).toBeVisible();
  await expect(main.getByRole("heading", { name: "Mis facturas" })).toBeVisible();

  const proposals = box
    .requests("POST", "agents/propose")
    .map((r) => r.body as Record<string, unknown>);
  expect(proposals.map((p) => p.hints)).toEqual([
    { entregar_en: "voice" },
    { entregar_en: "voice" },
    { entregar_en: "voice" },
  ]);
  expect(String(proposals[2].description).split("\n")).toEqual([
    "Cuando llegue una factura, guárdala y anótala",
    "Respuesta a «¿Te aviso también las semanas en que no gastaste nada?»: no (Solo si gasté).",
  ]);
  const [trial] = agentIds().filter((id) => !before.includes(id));
  const runs = box.requests("POST", `agents/${trial}/run`).map((r) => r.body);
  expect(runs).toEqual([
    { input_text: "", dry_run: true, inputs: { archivo: { rel_path: "Documentos/luz.pdf" } } },
  ]);
  const activated = box.requests("PUT", `agents/${trial}`).at(-1)?.body as Record<string, unknown>;
  expect(activated).toMatchObject({
    name: "Mis facturas",
    is_enabled: true,
    spec: {
      metadata: {
        name: "Mis facturas",
        description: "Cuando llegue una factura, guárdala y anótala",
      },
    },
  });

  // The history shows the dry run with a line per step.
  await main.getByRole("tab", { name: "Historial" }).click();
  await expect(
    main.getByText("Esta semana gastaste $1,250", { exact: false }).first(),
  ).toBeVisible();
});

test("cancelling a template's trial deletes it and the agent it made, even when one deletion fails", async ({
  context,
  host,
}) => {
  const main = await openAgentsV3(context, host, box);
  const before = agentIds();
  await main.getByRole("button", { name: "Nuevo agente" }).click();
  await main.getByRole("button", { name: "Plantillas" }).click();
  await expect(main.getByRole("button", { name: /^Resumen de gastos/ })).toBeVisible();
  await expect(main.getByText("Luces por MQTT")).toHaveCount(0);
  await main.getByRole("button", { name: /^Facturas que llegan/ }).click();
  await expect(main.getByRole("textbox", { name: "Carpeta" })).toHaveValue("Facturas");
  await main.getByRole("button", { name: "Ver la receta" }).click();
  await expect(main.getByText(/^Entendí esto:/)).toBeVisible();
  await main.getByRole("textbox", { name: "Cambiar algo" }).fill("mejor dímelo por voz");
  await main.getByRole("button", { name: "Cambiar", exact: true }).click();
  await expect(
    main.getByText("Una plantilla se ajusta con sus datos: vuelve a elegirla"),
  ).toBeVisible();

  const made = agentIds().filter((id) => !before.includes(id));
  expect(made).toHaveLength(2);
  box.script("DELETE", `agents/${made[0]}`, { status: 500, body: { detail: "ocupado" } });
  await main
    .getByRole("region", { name: "Nuevo agente" })
    .getByRole("button", { name: "Cerrar" })
    .click();
  await expect(main.getByText("Descarté el borrador")).toBeVisible();
  expect(made.map((id) => box.requests("DELETE", `agents/${id}`).length)).toEqual([1, 1]);
  expect(agentIds().filter((id) => !before.includes(id))).toEqual([made[0]]);
  await expect(main.getByRole("article", { name: "Resumen de gastos" })).toBeVisible();
});

test("without dry runs the review only offers to go on untested; a hand-built agent is saved paused", async ({
  context,
  host,
}) => {
  agentRunsControls(box).features = ["policy_approval"];
  const main = await openAgentsV3(context, host, box);
  await main.getByRole("button", { name: "Nuevo agente" }).click();
  await main.getByRole("button", { name: "A mano" }).click();
  await main.getByRole("button", { name: "Ver la receta" }).click();
  await expect(
    main.getByText("Dime qué hace: son las instrucciones del paso que piensa"),
  ).toBeVisible();
  await main.getByRole("textbox", { name: "Qué hace" }).fill("Dime el clima de mañana. Breve");
  await main.getByRole("button", { name: "Ver la receta" }).click();

  await expect(
    main.getByText(
      "Tu caja todavía no sabe probar en seco. Actualízala para probarlo sin que mande nada.",
    ),
  ).toBeVisible();
  await expect(main.getByRole("button", { name: "Probarlo en seco" })).toHaveCount(0);
  await main.getByRole("button", { name: "Seguir sin probar" }).click();
  await expect(main.getByRole("textbox", { name: "Nombre" })).toHaveValue(
    "Dime el clima de mañana",
  );
  await main.getByRole("button", { name: "En pausa" }).click();
  await main.getByRole("button", { name: "Guardarlo" }).click();
  await expect(main.getByText("Guardé «Dime el clima de mañana» en pausa")).toBeVisible();
  const created = box.requests("POST", "agents/")[0].body as Record<string, unknown>;
  expect(created).toMatchObject({
    is_enabled: false,
    spec: { metadata: { annotations: { source: "manual" } } },
  });
  const validated = await fetch(`${box.url}/api/v1/agents/validate-spec`, {
    method: "POST",
    headers: {
      "Content-Type": "application/json",
      Authorization: `Bearer ${String(box.state.sessionReply("p-ana", null).access_token)}`,
    },
    body: JSON.stringify({ spec: created.spec }),
  });
  expect(validated.status).toBe(200);
});

test("a pause the box refuses flips back; re-choosing «Siempre» on an always policy sends nothing", async ({
  context,
  host,
}) => {
  seedAgent(box, {
    id: "estricto",
    name: "Pagos",
    is_enabled: true,
    spec: { metadata: { name: "Pagos" }, graph: [], policy: { approval: "always" } },
  });
  const main = await openAgentsV3(context, host, box);
  const card = main.getByRole("article", { name: "Pagos" });
  box.script("PUT", "agents/estricto", { status: 500, body: {} });
  await card.getByRole("button", { name: "Pausar" }).click();
  await expect(main.getByText("No pude pausar «Pagos»")).toBeVisible();
  await expect(card.getByRole("button", { name: "Pausar" })).toBeVisible();
  await expect(card.getByText("Activo")).toBeVisible();

  await card.getByRole("button", { name: /^Pagos/ }).click();
  await main.getByRole("tab", { name: "Cómo funciona" }).click();
  const always = main.getByRole("button", { name: "Siempre" });
  await expect(always).toHaveAttribute("aria-pressed", "true");
  const puts = box.requests("PUT", "agents/estricto").length;
  await always.click();
  await main.getByRole("button", { name: "24 h" }).click();
  await expect(main.getByText("Caduca en 24 h")).toBeVisible();
  const saved = box.requests("PUT", "agents/estricto").slice(puts);
  expect(saved.map((r) => (r.body as { spec: { policy: unknown } }).spec.policy)).toEqual([
    { approval: "always", approval_timeout_hours: 24 },
  ]);
});

test("a box that keeps no keys for agents still has the «Llaves» tab, which says to update it", async ({
  context,
  host,
}) => {
  agentRunsControls(box).features = ["dry_run", "policy_approval"];
  const main = await openAgentsV3(context, host, box);
  await main.getByRole("tab", { name: "Llaves" }).click();
  await expect(
    main.getByText(
      "Tu caja todavía no guarda llaves para tus agentes. Actualiza tu caja para usarlo.",
    ),
  ).toBeVisible();
  expect(box.requests("GET", "agents/secrets")).toHaveLength(0);
});

test("a table's rows page newest first and deleting it names who fills it", async ({
  context,
  host,
}) => {
  const main = await openAgentsV3(context, host, box);
  await main.getByRole("tab", { name: "Tablas" }).click();
  await expect(
    main.getByRole("button", { name: /^gastos\s*20 filas · la usa Resumen de gastos/ }),
  ).toBeVisible();
  await expect(main.getByText("13–20 de 20")).toBeVisible();
  const rows = main.getByRole("table", { name: "Filas de gastos" }).locator("tbody tr");
  await expect(rows.first()).toContainText("Fila 20");
  await main.getByRole("button", { name: "Página siguiente" }).click();
  await main.getByRole("button", { name: "Página siguiente" }).click();
  await expect(main.getByText("1–4 de 20")).toBeVisible();
  await expect(rows).toHaveCount(4);
  await expect(main.getByRole("button", { name: "Página siguiente" })).toBeDisabled();
  expect(box.requests("GET", "tables/gastos/rows").map((r) => r.query)).toEqual([
    { limit: "8", offset: "12" },
    { limit: "8", offset: "4" },
    { limit: "4", offset: "0" },
  ]);

  await main.getByRole("button", { name: /^facturas/ }).click();
  await main.getByRole("button", { name: "Borrar", exact: true }).click();
  const dialog = main.getByRole("alertdialog");
  await expect(dialog).toContainText("Se borran sus 3 filas y no se pueden recuperar.");
  await expect(dialog).toContainText(
    "«Facturas que llegan» la llena: la vuelve a crear, vacía, la próxima vez que corra.",
  );
  await dialog.getByRole("button", { name: "Borrar la tabla" }).click();
  await expect(main.getByText("Borré «facturas»")).toBeVisible();
  expect(agentsV3Controls(box).tables.has("facturas")).toBe(false);
});
