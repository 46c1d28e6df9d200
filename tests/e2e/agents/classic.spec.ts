// The classic agents tab in Chromium against the fake box, as Ana meets it: flat agents made with
// the wizard for each trigger and run from a card, an agent from a template and one from a
// description tried paused and switched on, a table paged, sorted and exported, an opened agent
// whose secrets stay hidden, and the list's filters, failures and deletion.
import type { Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { agentsControls } from "../../fakebox/routes/agents";
import { seedRunsDemo } from "../../fakebox/routes/agentRuns";
import {
  classicAgentsControls,
  seedClassicDemo,
  seedTable,
} from "../../fakebox/routes/agentsClassic";
import { expect, test } from "../fixtures";
import { openClassicAgents } from "./openAgents";

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  seedRunsDemo(box);
  seedClassicDemo(box);
});

test.afterEach(async () => {
  await box.stop();
});

const lastBody = (method: string, path: string) => {
  const sent = box.requests(method, path);
  return sent[sent.length - 1]?.body as Record<string, unknown>;
};

const idOf = (name: string) =>
  [...agentsControls(box).agents.values()].find((a) => a.name === name)?.id ?? "";

const card = (main: Page, name: string) => main.getByRole("listitem", { name: `Agente ${name}` });

interface TriggerCase {
  name: string;
  setUp(main: Page): Promise<void>;
  sent: Record<string, unknown>;
}

const TRIGGER_CASES: TriggerCase[] = [
  {
    name: "Programado sin cron",
    async setUp(main) {
      await main.getByRole("radio", { name: /^Programado/ }).click();
      const cron = main.getByLabel("Expresión Cron");
      await cron.fill("0 8 * * *");
      await expect(main.getByText("Se ejecutará: A las 08:00")).toBeVisible();
      await cron.fill("0 8 *");
      await expect(main.getByText("Expresión inválida")).toBeVisible();
      await cron.fill("");
    },
    sent: {
      trigger_type: "scheduled",
      cron_expression: null,
      interval_minutes: null,
      event_source: null,
      event_topic: null,
      event_config: {},
    },
  },
  {
    name: "Continuo de 15",
    async setUp(main) {
      await main.getByRole("radio", { name: /^Continuo/ }).click();
      await main.getByRole("button", { name: "15 min" }).click();
    },
    sent: {
      trigger_type: "continuous",
      cron_expression: null,
      interval_minutes: 15,
      event_source: null,
      event_topic: null,
      event_config: {},
    },
  },
  {
    name: "Webhook de la tienda",
    async setUp(main) {
      await main.getByRole("radio", { name: /^Por Evento/ }).click();
      await main.getByLabel("Topic", { exact: true }).fill("casa/+/luz");
      await main.getByLabel("Origen del evento").selectOption("webhook");
      // The box's own address, and no agent id yet.
      await expect(main.getByText(`${box.url}/api/v1/agents/{id}/trigger`)).toBeVisible();
      await expect(main.getByLabel("Secret (opcional)")).toHaveAttribute("type", "password");
      await main.getByLabel("Secret (opcional)").fill("s3creto");
    },
    sent: {
      trigger_type: "event",
      cron_expression: null,
      interval_minutes: null,
      event_source: "webhook",
      event_topic: null,
      event_config: { secret: "s3creto" },
    },
  },
];

test("the wizard saves each trigger's fields, and a new agent runs from its card", async ({
  context,
  host,
}) => {
  test.setTimeout(90_000);
  const { main, errors } = await openClassicAgents(context, host, box);
  await expect(main.getByText("6 agentes configurados")).toBeVisible();
  for (const [i, c] of TRIGGER_CASES.entries()) {
    await main.getByRole("button", { name: "Nuevo Agente" }).click();
    await expect(main.getByText("Identidad · Paso 1 de 4")).toBeVisible();
    await main.getByLabel("Nombre *").fill(`  ${c.name}  `);
    await main.getByRole("button", { name: "Icono zap" }).click();
    await main.getByRole("button", { name: "Siguiente" }).click();
    await expect(main.getByText("Cerebro · Paso 2 de 4")).toBeVisible();
    // A new agent takes the first qwen3.5 model.
    await expect(main.getByLabel("Modelo")).toHaveValue("qwen3.5:14b");
    await expect(main.getByLabel("Memoria de video")).toContainText(
      "VRAM limitada, reduce tokens si hay OOM",
    );
    await expect(main.getByRole("button", { name: "Siguiente" })).toBeDisabled();
    await main.getByLabel("Instrucciones del Agente *").fill("Resume el día. ");
    await main.getByRole("button", { name: "Siguiente" }).click();
    await c.setUp(main);
    await main.getByRole("button", { name: "Siguiente" }).click();
    await expect(main.getByText("Herramientas · Paso 4 de 4")).toBeVisible();
    await main.getByRole("button", { name: "Crear Agente" }).click();
    await expect(card(main, c.name)).toBeVisible();
    expect(box.requests("POST", "agents/")).toHaveLength(i + 1);
    expect(lastBody("POST", "agents/")).toEqual({
      name: c.name,
      description: "",
      icon: "zap",
      color: "#06b6d4",
      system_prompt: "Resume el día.",
      model: "qwen3.5:14b",
      temperature: 0.7,
      max_tokens: 2048,
      think: false,
      tools_enabled: [],
      output_channel: "log",
      output_config: {},
      is_enabled: true,
      ...c.sent,
    });
  }
  // The newest is first.
  await expect(main.getByRole("listitem", { name: /^Agente / }).first()).toHaveAccessibleName(
    "Agente Webhook de la tienda",
  );
  const made = card(main, "Programado sin cron");
  await expect(made.getByText("Sin ejecuciones")).toBeVisible();
  await made.getByRole("button", { name: "Ejecutar" }).click();
  await expect(made.getByText("1 ejecución", { exact: true })).toBeVisible();
  const id = idOf("Programado sin cron");
  expect(lastBody("POST", `agents/${id}/run`)).toEqual({ input_text: "" });
  expect(errors).toEqual([]);
});

test("an agent from a template is checked, made paused, tried and switched on", async ({
  context,
  host,
}) => {
  const { main, errors } = await openClassicAgents(context, host, box);
  await main.getByRole("button", { name: "Plantillas", exact: true }).click();
  await expect(
    main.getByText("Elige una, rellena lo que falta y pruébala antes de activarla."),
  ).toBeVisible();
  await expect(main.getByRole("button", { name: /^Saludo/ })).toContainText("0 parámetros");
  await main.getByRole("button", { name: /^Resumen diario/ }).click();
  const form = main.getByRole("form", { name: "Parámetros de Resumen diario" });
  // Defaults fill the fields; a cron shows its reading.
  await expect(form.getByLabel("Carpeta *")).toHaveValue("Negocio/entrada");
  await expect(form.getByText("De lunes a viernes", { exact: false })).toBeVisible();
  await expect(form.getByLabel("Entregar en")).toHaveValue("");
  await form.getByLabel("Carpeta *").fill("../otra");
  await form.getByRole("button", { name: "Probar antes de activar" }).click();
  await expect(form.getByText('Ruta relativa de Mi Nube sin "..".')).toBeVisible();
  expect(box.requests("POST", "agents/from-template")).toHaveLength(0);

  await form.getByLabel("Carpeta *").fill("Negocio/Reportes");
  await form.getByRole("button", { name: "Probar antes de activar" }).click();
  const stage = main.getByRole("region", { name: "Prueba del agente" });
  await expect(stage.getByText("Creado en pausa: pruébalo antes de activarlo.")).toBeVisible();
  // The empty window still goes; the optional channel left empty does not.
  expect(lastBody("POST", "agents/from-template")).toEqual({
    template: "resumen_diario",
    params: { carpeta: "Negocio/Reportes", horario: "0 7 * * 1-5", ventana: "" },
    is_enabled: false,
  });
  await stage.getByLabel("Texto de entrada (opcional)").fill("hola");
  await stage.getByRole("button", { name: "Probar", exact: true }).click();
  await expect(stage.getByRole("region", { name: "Resultado de la prueba" })).toContainText(
    "Listo: hola",
  );
  await expect(stage.getByText("La prueba salió bien.")).toBeVisible();
  await expect(stage.getByRole("button", { name: "Probar de nuevo" })).toBeVisible();

  // "Ajustar" comes back to the values sent.
  await stage.getByRole("button", { name: "Ajustar" }).click();
  await expect(form.getByLabel("Carpeta *")).toHaveValue("Negocio/Reportes");
  await form.getByRole("button", { name: "Probar antes de activar" }).click();
  await stage.getByRole("button", { name: "Activar" }).click();
  await expect(stage.getByText("Activado.")).toBeVisible();
  const made = box.requests("POST", "agents/from-template").length;
  expect(made).toBe(2);
  const id = [...agentsControls(box).agents.values()].filter((a) => a.name === "Resumen diario")[1]
    ?.id;
  expect(lastBody("PUT", `agents/${String(id)}`)).toEqual({ is_enabled: true });
  await stage.getByRole("button", { name: "Ir a Agentes" }).click();
  await expect(card(main, "Resumen diario").first()).toBeVisible();
  expect(errors).toEqual([]);
});

test("an agent from a description is proposed, reviewed, refused once, tried and switched on", async ({
  context,
  host,
}) => {
  const { main, errors } = await openClassicAgents(context, host, box);
  await main.getByRole("button", { name: "Describir", exact: true }).click();
  await expect(main.getByRole("heading", { name: "Describe tu agente" })).toBeVisible();
  await main.getByLabel("Qué debe hacer").fill("  Avísame  ");
  await main.getByRole("button", { name: "Proponer agente" }).click();
  await expect(main.getByText("Escribe al menos una frase.")).toBeVisible();
  expect(box.requests("POST", "agents/propose")).toHaveLength(0);

  const first = classicAgentsControls(box).propose;
  classicAgentsControls(box).propose = (body) => ({
    ...first(body),
    issues: [{ code: "missing_input", node: "avisar", message: "Falta el texto" }],
    warnings: [{ code: "slow", node: "pensar", message: "Puede tardar" }],
    retried: true,
  });
  await main.getByLabel("Qué debe hacer").fill("Cada mañana avísame de los pedidos nuevos");
  await main.getByLabel("Tabla (opcional)").fill(" pedidos ");
  await main.getByRole("button", { name: "Proponer agente" }).click();
  const review = main.getByRole("region", { name: "Revisión de la propuesta" });
  await expect(
    review.getByText(
      "Propuesta: disparo manual · 2 pasos · salidas: telegram · el modelo corrigió su primera propuesta",
    ),
  ).toBeVisible();
  expect(lastBody("POST", "agents/propose")).toEqual({
    description: "Cada mañana avísame de los pedidos nuevos",
    hints: { table: "pedidos" },
  });
  const tryIt = review.getByRole("button", { name: "Probar antes de activar" });
  await expect(tryIt).toBeDisabled();
  await expect(review.getByText("Corrige los errores marcados para poder probar.")).toBeVisible();
  // An issue selects its step.
  await review.getByRole("button", { name: /^avisar: .*Falta el texto/ }).click();
  await expect(review.getByRole("button", { name: /^avisar/, pressed: true })).toBeVisible();

  // An edit is validated again; the box finds nothing now.
  await review.getByLabel("Nombre del agente").fill("Pedidos del día");
  await expect(tryIt).toBeEnabled();
  expect(box.requests("POST", "agents/validate-spec").length).toBeGreaterThan(0);

  box.script("POST", "agents/", {
    status: 422,
    body: {
      detail: {
        message: "El spec no es válido",
        issues: [{ code: "bad_config", node: "avisar", message: "Falta el bot" }],
      },
    },
  });
  await tryIt.click();
  await expect(review.getByRole("alert")).toContainText("Falta el bot");
  await expect(review.getByRole("button", { name: /^avisar: .*Falta el bot/ })).toBeVisible();
  await review.getByLabel("Nombre del agente").fill("Pedidos de hoy");
  await expect(tryIt).toBeEnabled();
  await tryIt.click();
  const stage = main.getByRole("region", { name: "Prueba del agente" });
  await expect(stage.getByText("Creado en pausa: pruébalo antes de activarlo.")).toBeVisible();
  const sent = lastBody("POST", "agents/");
  expect([sent.name, sent.is_enabled]).toEqual(["Pedidos de hoy", false]);
  await stage.getByRole("button", { name: "Probar", exact: true }).click();
  await expect(stage.getByText("La prueba salió bien.")).toBeVisible();
  await stage.getByRole("button", { name: "Activar" }).click();
  await expect(stage.getByText("Activado.")).toBeVisible();
  await stage.getByRole("button", { name: "Ir a Agentes" }).click();
  await expect(card(main, "Pedidos de hoy")).toBeVisible();
  expect(errors).toEqual([]);
});

test("a table is paged, sorted through the header's cycle and exported; names are encoded", async ({
  context,
  host,
}) => {
  seedTable(box, { name: "a&b", columns: ["x&y"], rows: [{ "x&y": "uno" }] });
  const { main, errors } = await openClassicAgents(context, host, box);
  await main.getByRole("button", { name: "Tablas", exact: true }).click();
  const pedidos = main.getByRole("listitem", { name: "Tabla pedidos" });
  await expect(pedidos).toContainText("120 filas · 5 columnas");
  await expect(main.getByRole("listitem", { name: "Tabla contactos" })).toContainText("0 filas");
  await pedidos.getByRole("button", { name: "Ver filas" }).click();
  const view = main.getByRole("region", { name: "Filas de pedidos" });
  const pager = view.getByLabel("Página");
  await expect(pager).toHaveText("1–50 de 120");
  // An object cell is its JSON, markup included, as text.
  await expect(
    view.getByRole("cell", { name: '{"cantidad":1,"nota":"<b>urgente</b>"}' }).first(),
  ).toBeVisible();
  await view.getByRole("button", { name: "Siguiente" }).click();
  await expect(pager).toHaveText("51–100 de 120");

  const header = view.getByRole("columnheader", { name: /^total/ });
  const firstTotal = view.getByRole("row").nth(1).getByRole("cell").nth(3);
  await header.getByRole("button").click();
  await expect(pager).toHaveText("1–50 de 120");
  await expect(header).toHaveAttribute("aria-sort", "ascending");
  await expect(firstTotal).toHaveText("25");
  await header.getByRole("button").click();
  await expect(header).toHaveAttribute("aria-sort", "descending");
  await expect(firstTotal).toHaveText("524");
  await header.getByRole("button").click();
  await expect(header).toHaveAttribute("aria-sort", "none");
  await expect(firstTotal).toHaveText("25");
  const orders = box
    .requests("GET", "tables/pedidos/rows")
    .map((r) => [r.query.offset, r.query.order_by ?? ""]);
  expect(orders).toEqual([
    ["0", ""],
    ["50", ""],
    ["0", "total"],
    ["0", "-total"],
    ["0", ""],
  ]);

  const download = main.waitForEvent("download");
  await view.getByRole("button", { name: "CSV" }).click();
  const today = new Date(box.clock.now()).toISOString().slice(0, 10);
  await expect(view.getByText(`Descargado pedidos_${today}.csv`)).toBeVisible();
  expect((await download).suggestedFilename()).toBe(`pedidos_${today}.csv`);

  await view.getByRole("button", { name: "Tablas" }).click();
  await main
    .getByRole("listitem", { name: "Tabla a&b" })
    .getByRole("button", { name: "Ver filas" })
    .click();
  await main.getByRole("columnheader", { name: /^x&y/ }).getByRole("button").click();
  await expect(main.getByRole("columnheader", { name: /^x&y/ })).toHaveAttribute(
    "aria-sort",
    "ascending",
  );
  expect(box.requests("GET", "tables/a%26b/rows").map((r) => r.query.order_by ?? "")).toEqual([
    "",
    "x&y",
  ]);

  await main
    .getByRole("region", { name: "Filas de a&b" })
    .getByRole("button", { name: "Tablas" })
    .click();
  await main.getByRole("button", { name: "Eliminar contactos" }).click();
  await main.getByRole("alertdialog").getByRole("button", { name: "Eliminar" }).click();
  await expect(main.getByRole("listitem", { name: "Tabla contactos" })).toHaveCount(0);
  expect(box.requests("DELETE", "tables/contactos")).toHaveLength(1);
  expect(errors).toEqual([]);
});

test("an opened agent hides its secrets, a graph agent edits in the graph, a voice card speaks once", async ({
  context,
  host,
}) => {
  const { main, errors } = await openClassicAgents(context, host, box);
  const password = "contraseña-de-aplicación";
  await card(main, "Correo de facturas")
    .getByRole("button", { name: /^Correo de facturas/ })
    .click();
  const detail = main.getByRole("region", { name: "Agente Correo de facturas" });
  await expect(detail.getByText("Configuración del disparador")).toBeVisible();
  await expect(detail.getByText("••••")).toBeVisible();
  await expect(detail.getByText("IMAP: la conexión tardó demasiado.")).toBeVisible();
  expect(await main.locator("body").innerText()).not.toContain(password);
  await detail.getByRole("button", { name: "Configuración", exact: true }).click();
  await expect(detail.getByText("Modelo: Por defecto del sistema")).toBeVisible();
  await expect(detail.getByText("ID: c3e5a7b9...")).toBeVisible();
  await detail.getByRole("button", { name: "Editar", exact: true }).click();
  await main.getByRole("button", { name: "Siguiente" }).click();
  await main.getByRole("button", { name: "Siguiente" }).click();
  await expect(main.getByLabel("Contraseña / App Password")).toHaveAttribute("type", "password");
  expect(await main.locator("body").innerText()).not.toContain(password);
  await main.getByRole("button", { name: "Volver" }).click();

  // A spec agent of more than two steps is edited in the graph only.
  await detail.getByRole("button", { name: "Volver" }).click();
  await expect(
    card(main, "Resumen de correos").getByRole("button", { name: "Editar" }),
  ).toHaveCount(0);
  await card(main, "Resumen de correos")
    .getByRole("button", { name: /^Resumen de correos/ })
    .click();
  const graph = main.getByRole("region", { name: "Agente Resumen de correos" });
  await expect(
    graph.getByText(
      "Creado desde plantilla, descripción o grafo (4 nodos, disparo manual). Se edita en la pestaña Grafo.",
    ),
  ).toBeVisible();
  await expect(graph.getByRole("button", { name: /^Historial \(\d+\)$/ })).toBeVisible();
  await graph.getByRole("button", { name: "Editar grafo" }).click();
  await expect(graph.getByRole("button", { name: "Grafo", exact: true })).toHaveAttribute(
    "aria-current",
    "page",
  );
  await expect(graph.getByText("Arrastra de la paleta", { exact: false })).toBeVisible();
  await graph.getByRole("button", { name: "Volver" }).click();

  // The voice agent's answer goes to the speech queue once.
  const voice = card(main, "Resumen matutino");
  await voice.getByRole("button", { name: "Ejecutar" }).click();
  await expect(voice.getByText("13 ejecuciones")).toBeVisible();
  await expect.poll(() => box.requests("POST", "voice/synthesize").length).toBe(1);
  expect(errors).toEqual([]);
});

test("the list filters and searches, keeps its cards when a reload fails, and deletes on confirmation", async ({
  context,
  host,
}) => {
  const { main, errors } = await openClassicAgents(context, host, box);
  const filters = main.getByRole("group", { name: "Filtros" });
  await filters.getByRole("button", { name: "Pausados 1" }).click();
  await expect(main.getByRole("listitem", { name: /^Agente / })).toHaveCount(1);
  await expect(card(main, "Vigilante de la CPU")).toContainText("Pausado");
  await filters.getByRole("button", { name: "Con error 1" }).click();
  await main.getByLabel("Buscar agentes").fill("CLIMA");
  await expect(main.getByText("Sin resultados para este filtro.")).toBeVisible();
  await main.getByRole("button", { name: "Limpiar filtros" }).click();
  await expect(main.getByRole("listitem", { name: /^Agente / })).toHaveCount(6);
  await main.getByLabel("Buscar agentes").fill("FACTURAS");
  await expect(main.getByRole("listitem", { name: /^Agente / })).toHaveCount(1);
  await main.getByLabel("Buscar agentes").fill("");

  box.script("GET", "agents/", { status: 503, body: { detail: "La caja está ocupada" } });
  await main.getByRole("button", { name: "Actualizar" }).click();
  await expect(main.getByRole("alert")).toHaveText("La caja está ocupada");
  await expect(main.getByRole("listitem", { name: /^Agente / })).toHaveCount(6);
  box.script("GET", "agents/", { status: 500, body: {} });
  await main.getByRole("button", { name: "Actualizar" }).click();
  await expect(main.getByRole("alert")).toHaveText("HTTP 500");

  const clima = card(main, "Clima cada media hora");
  await clima.getByRole("button", { name: "Pausar" }).click();
  await expect(clima.getByRole("button", { name: "Activar" })).toBeVisible();
  expect(lastBody("PUT", "agents/d4f6b8c0-0004-demo")).toEqual({ is_enabled: false });
  await main.getByRole("button", { name: "Eliminar Clima cada media hora" }).click();
  const ask = main.getByRole("alertdialog");
  await expect(ask).toContainText(
    "¿Eliminar Clima cada media hora? Se borrará todo el historial. Esta acción no se puede deshacer.",
  );
  await ask.getByRole("button", { name: "Eliminar" }).click();
  await expect(clima).toHaveCount(0);
  await expect(main.getByText("5 agentes configurados")).toBeVisible();
  expect(box.requests("DELETE", "agents/d4f6b8c0-0004-demo")).toHaveLength(1);
  expect(errors).toEqual([]);
});
