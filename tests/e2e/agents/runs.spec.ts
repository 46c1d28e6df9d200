// Runs, approvals, tests and versions in Chromium against the fake box, as a new user meets them on
// the harness page: a run opened with its nested trace, rated, turned into a test and exported;
// versions compared and an older one restored; approvals answered in both designs, one arriving
// while the page is open; the pause of every agent; a prompt suggestion applied from the editor.
import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { seedRunsDemo, seedWaitingRun } from "../../fakebox/routes/agentRuns";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";
import type * as EditorPage from "./editorPage";

const HARNESS = fileURLToPath(new URL("./editorPage.tsx", import.meta.url));

type Scene = Window & { velmoraAgents: typeof EditorPage };

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  seedRunsDemo(box);
});

test.afterEach(async () => {
  await box.stop();
});

/** The toasts the v3 pieces gave, as the harness lists them. */
const said = (page: Page) => page.getByRole("list", { name: "Avisos dados" });

async function openRuns(page: Page, agentId: string, design: "classic" | "v3"): Promise<string[]> {
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.setViewportSize({ width: 1400, height: 1000 });
  await page.goto("/index.html");
  await loadModule(page, HARNESS, "velmoraAgents", { VITE_BOX_URL: box.url });
  const reply = box.state.sessionReply("p-ana", null);
  await page.evaluate(
    ([access, refresh, id, which]) =>
      (window as unknown as Scene).velmoraAgents.mountRuns(
        access,
        refresh,
        id,
        which as "classic" | "v3",
      ),
    [String(reply.access_token), String(reply.refresh_token), agentId, design],
  );
  return errors;
}

test("a classic run is opened with its nested trace, rated, made a test and exported; versions are compared and the older restored", async ({
  page,
}) => {
  const errors = await openRuns(page, "resumen", "classic");
  const history = page.getByRole("region", { name: "Ejecuciones" });
  await history.getByRole("button", { name: /Resume mis correos de hoy/ }).click();
  await history.getByRole("button", { name: "Trazas por nodo" }).click();
  await expect(history.getByText("6 nodos · 4.2 s · 850 tokens (estimados)")).toBeVisible();
  const map = history.getByRole("listitem", { name: "Map cada" });
  await expect(map.getByText("map · 2 elementos")).toBeVisible();
  await expect(map.getByText("elemento 1")).toBeVisible();

  // The child run loads and nests under the step that called it.
  await history.getByRole("button", { name: "run hijo hijo-7f3 · success · contaminado" }).click();
  await expect(history.getByRole("listitem", { name: "Paso mandar" })).toBeVisible();

  // What a step received is shown as text, never read as markup.
  const skipped = history.getByRole("listitem", { name: "Paso enviar" });
  await expect(skipped.getByText("Omitido")).toBeVisible();
  await skipped.getByText("Entrada").click();
  await expect(skipped.getByText("<b>no es HTML</b>")).toBeVisible();

  await history.getByRole("button", { name: "Mala", exact: true }).click();
  await history.getByRole("textbox", { name: "Nota de la valoración" }).fill("Olvidó el saludo");
  await history.getByRole("textbox", { name: "Nota de la valoración" }).press("Enter");
  await expect(
    history.getByText("Marcada como mala; la nota alimenta «Sugerir mejora»."),
  ).toBeVisible();
  expect(box.requests("POST", "agents/resumen/runs/r-5c2e8d10/feedback")[0].body).toEqual({
    rating: "down",
    note: "Olvidó el saludo",
  });

  await history.getByRole("button", { name: "Convertir en prueba" }).click();
  await expect(history.getByRole("textbox", { name: "Nombre de la prueba" })).toHaveValue(
    "resume-mis-correos-de-hoy",
  );
  await history.getByRole("button", { name: "Añadir prueba" }).click();
  await expect(
    history.getByText(/^Prueba «resume-mis-correos-de-hoy» añadida \(versión v3\)/),
  ).toBeVisible();

  const tests = page.getByRole("region", { name: "Pruebas" });
  const test1 = tests.getByRole("listitem", { name: "Prueba resume-mis-correos-de-hoy" });
  await expect(test1.getByText("sin correr")).toBeVisible();
  await tests.getByRole("button", { name: "Correr todas" }).click();
  await expect(tests.getByText("1 de 1 pasaron.")).toBeVisible();
  await expect(test1.getByText("pasó")).toBeVisible();

  const download = page.waitForEvent("download");
  await history.getByRole("button", { name: "JSON" }).click();
  expect((await download).suggestedFilename()).toBe("auditoria-r-5c2e8d10.json");
  await expect(history.getByText("Descargado auditoria-r-5c2e8d10.json.")).toBeVisible();

  const versions = page.getByRole("region", { name: "Versiones" });
  await expect(versions.getByText("Versiones (3)")).toBeVisible();
  await expect(versions.getByText("Diff v2 → v3", { exact: true })).toBeVisible();
  const v1 = versions.getByRole("listitem", { name: "Versión 1" });
  await v1.getByRole("button", { name: "A", exact: true }).click();
  await expect(versions.getByText("Diff v1 → v3", { exact: true })).toBeVisible();
  await expect(versions.getByRole("group", { name: "Diff v1 → v3" })).toContainText(
    '+       "id": "cada",',
  );
  await v1.getByRole("button", { name: "Volver a esta versión" }).click();
  await expect(
    versions.getByText("Restaurada la v1 como versión nueva (ahora vigente)."),
  ).toBeVisible();
  await expect(versions.getByText("Versiones (4)")).toBeVisible();
  expect(errors).toEqual([]);
});

test("classic approvals are answered, expired ones listed, and every agent paused from the header", async ({
  page,
}) => {
  const errors = await openRuns(page, "resumen", "classic");
  const approvals = page.getByRole("region", { name: "Aprobaciones" });
  await expect(approvals.getByLabel("2 por aprobar")).toBeVisible();
  await expect(
    approvals.getByText("Avisos a la familia · vencida hace 8 h", { exact: false }),
  ).toBeVisible();
  const card = approvals.getByRole("listitem", { name: "Aprobación de Resumen de correos" });
  await expect(card.getByText("nodo enviar__aprobacion")).toBeVisible();
  await card.getByRole("button", { name: "Aprobar" }).click();
  await expect(card.getByText("Aprobado; el run terminó en success.")).toBeVisible();
  expect(box.requests("POST", "agents/resumen/runs/w-3d9e0f55/approve")[0].body).toEqual({
    approved: true,
    by: "web",
  });

  // A stop cancels the run in flight and reads the agent's data again.
  const reads = box.requests("GET", "agents/resumen").length;
  await page.getByRole("button", { name: "Detener" }).click();
  await page.getByRole("button", { name: "Sí, detener" }).click();
  await expect.poll(() => box.requests("GET", "agents/resumen").length).toBe(reads + 1);
  expect(box.requests("POST", "agents/resumen/kill")).toHaveLength(1);

  await page.getByRole("button", { name: "Pausar todo" }).click();
  await expect(page.getByText("AGENTES EN PAUSA")).toBeVisible();
  await page.getByRole("button", { name: "Reanudar todo" }).click();
  await expect(page.getByText("AGENTES EN PAUSA")).toHaveCount(0);
  expect(errors).toEqual([]);
});

test("a v3 approval pushed by the box appears at once and is approved with one item left out", async ({
  page,
}) => {
  const errors = await openRuns(page, "resumen", "v3");
  await page.getByRole("button", { name: "Aprobaciones" }).click();
  await expect(
    page.getByRole("heading", {
      name: "«Resumen de correos» quiere: manda el resumen por Telegram a tus contactos",
    }),
  ).toBeVisible();
  await expect(page.getByText("«Avisos a la familia» esperaba tu aprobación")).toBeVisible();
  await box.waitForSocket(1);

  // Far sooner than the 30 s poll: the socket's notice brings it.
  seedWaitingRun(box, {
    id: "w-nuevo",
    agent_id: "avisos",
    waiting_node: "revisar",
    pending_input: { resumen: "Cambio de horario del gimnasio" },
  });
  await expect(
    page.getByRole("heading", { name: "«Avisos a la familia» espera tu visto bueno" }),
  ).toBeVisible();

  const items = page.getByRole("region", {
    name: "«Avisos a la familia» quiere mandar 3 mensajes",
  });
  await expect(items.getByText("Sale de tu casa")).toBeVisible();
  await items.getByRole("button", { name: "No mandar" }).nth(1).click();
  const two = page.getByRole("region", { name: "«Avisos a la familia» quiere mandar 2 mensajes" });
  await two.getByRole("button", { name: "Aprobar y mandar" }).click();
  await expect(said(page).getByText("Aprobado: «Avisos a la familia» siguió")).toBeVisible();
  expect(box.requests("POST", "agents/avisos/runs/w-81b2c4aa/approve")[0].body).toEqual({
    approved: true,
    exclude: [1],
  });
  await expect(two).toHaveCount(0);
  expect(errors).toEqual([]);
});

test("in v3 a run becomes a test that passes, an older version comes back, and a paused box starts no run", async ({
  page,
}) => {
  const errors = await openRuns(page, "resumen", "v3");
  await page.getByRole("button", { name: "Resume mis correos de hoy" }).click();
  await page.getByRole("button", { name: "Convertir en prueba" }).click();
  await expect(
    said(page).getByText(/^Convertí esta ejecución en la prueba «Ejecución del /),
  ).toBeVisible();
  await expect(page.getByText("Sin correr")).toBeVisible();
  await page.getByRole("button", { name: "Correr todas" }).click();
  await expect(page.getByText("Pasa", { exact: true })).toBeVisible();
  await expect(said(page).getByText("Corrí 1 prueba: pasa")).toBeVisible();

  await page.getByRole("button", { name: "Versiones" }).click();
  await expect(page.getByText("v3 · Agregué una prueba")).toBeVisible();
  await expect(page.getByText("Qué cambió de la v2 a la v3")).toBeVisible();
  await page.getByRole("button", { name: "Versión 1" }).click();
  await expect(page.getByText("Es la primera versión.")).toBeVisible();
  await page.getByRole("button", { name: "Volver a esta" }).last().click();
  await expect(said(page).getByText("Volví a la v1 · la anterior quedó guardada")).toBeVisible();
  await expect(page.getByText("v4 · La cambiaste")).toBeVisible();

  await page.getByRole("button", { name: "Pausar todos" }).click();
  await expect(
    page.getByText("Tus agentes están en pausa: no corre ninguno, ni a mano."),
  ).toBeVisible();
  await page.getByRole("button", { name: "Ejecutar ahora" }).click();
  await expect(
    said(page).getByText("Tus agentes están en pausa: reanúdalos para ejecutar"),
  ).toBeVisible();
  expect(box.requests("POST", "agents/resumen/run")).toHaveLength(0);
  await page.getByRole("button", { name: "Reanudar", exact: true }).click();
  await expect(page.getByRole("button", { name: "Pausar todos" })).toBeVisible();
  await expect(said(page).getByText("Reanudé tus agentes")).toBeVisible();
  expect(errors).toEqual([]);
});

test("the editor's prompt suggestion for an llm step is applied as a new version", async ({
  page,
}) => {
  const errors = await openRuns(page, "resumen", "classic");
  await page.locator('.react-flow__node[data-id="resumir"]').click();
  const box3 = page.getByRole("region", { name: "Mejorar el prompt" });
  await box3.getByRole("button", { name: "Sugerir mejora" }).click();
  await expect(
    box3.getByText("Las ejecuciones con pulgar abajo pedían respuestas más concretas."),
  ).toBeVisible();
  await expect(box3.getByText("1 ejecución usada")).toBeVisible();
  await expect(box3.getByRole("group", { name: "Diff del system_prompt" })).toContainText(
    "+ Responde con datos concretos y en pocas líneas.",
  );
  await box3.getByRole("button", { name: "Aplicar" }).click();
  await expect(page.getByText("Prompt aplicado y guardado como versión nueva.")).toBeVisible();
  const [put] = box.requests("PUT", "agents/resumen");
  const graph = (put.body as { spec: { graph: { id: string; config: Record<string, string> }[] } })
    .spec.graph;
  expect(graph.find((s) => s.id === "resumir")?.config.system_prompt).toBe(
    "Resume los correos en tres líneas.\nResponde con datos concretos y en pocas líneas.",
  );
  expect(errors).toEqual([]);
});
