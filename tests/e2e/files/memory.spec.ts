// The memory pages and the cloud's settings screens as a new user tries them, in both designs:
// teach, edit, forget and restore a memory; add and remove a document; set rules; approve an inbox
// file into a folder; page through the audit log with its chain verified.
import type { BrowserContext, Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { cloudAdminControls } from "../../fakebox/routes/cloudAdmin";
import { tabPastDrawnRows } from "../drawnRows";
import { APP_PAGE, expect, test } from "../fixtures";
import { acceptAsks } from "../asks";

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

async function openAsAna(
  context: BrowserContext,
  host: BrowserFakeHost,
  design: "classic" | "v3",
): Promise<Page> {
  const refresh = box.state.issueRefresh("p-ana", null);
  await context.addInitScript(
    ([base, rt, v3]) => {
      if (window.sessionStorage.getItem("stored-by-test")) return;
      window.sessionStorage.setItem("stored-by-test", "1");
      window.localStorage.setItem("_mesh_base", base);
      if (v3 === "1") window.localStorage.setItem("ui_v3", "1");
      window.sessionStorage.setItem("_rt", rt);
    },
    [box.url, refresh, design === "v3" ? "1" : "0"] as const,
  );
  return host.openWindow("main", APP_PAGE);
}

test("classic: memories, a document, instructions, an inbox approval and the audit log", async ({
  context,
  host,
}) => {
  test.setTimeout(90_000);
  const main = await openAsAna(context, host, "classic");
  await acceptAsks(main);
  const sidebar = main.getByRole("complementary", { name: "Barra lateral" });
  await sidebar.getByRole("button", { name: /^Memoria/ }).click();
  const sections = main.getByRole("navigation", { name: "Secciones de Memoria" });

  await sections.getByRole("button", { name: /^Recuerdos/ }).click();
  await main.getByRole("button", { name: "Nuevo" }).click();
  await main.getByLabel("Recuerdo", { exact: true }).fill("Tengo un gato llamado Michi");
  await main.getByLabel("Recuerdo", { exact: true }).press("Enter");
  const row = main.getByRole("listitem").filter({ hasText: "Tengo un gato llamado Michi" });
  await expect(row).toBeVisible();
  await expect(row.getByText("via manual")).toBeVisible();
  await row.getByRole("button", { name: "Editar" }).click();
  await main.getByLabel("Editar recuerdo").fill("Tengo un gato llamado Misho");
  await main.getByRole("button", { name: "Guardar" }).click();
  const edited = main.getByRole("listitem").filter({ hasText: "Tengo un gato llamado Misho" });
  await expect(edited).toBeVisible();
  await edited.getByRole("button", { name: "+ TTL" }).click();
  await edited.getByRole("button", { name: "+7d" }).click();
  await expect(edited.getByTitle("TTL definido por ti")).toHaveText(/^Temporal · [67]d$/);
  await edited.getByRole("button", { name: "Eliminar" }).click();
  await expect(edited).toBeHidden();

  await sections.getByRole("button", { name: /^Base de Conocimiento/ }).click();
  await main.getByRole("button", { name: "Texto" }).click();
  await main.getByLabel("Título o fuente (opcional)").fill("receta.md");
  await main.getByLabel("Texto a ingestar").fill("El mole lleva chile ancho, mulato y pasilla.");
  await main.getByRole("button", { name: "Ingestar texto" }).click();
  await expect(main.getByText("1 chunks agregados")).toBeVisible();
  await expect(main.getByText("receta.md (1)")).toBeVisible();
  await main
    .locator("div")
    .filter({ has: main.getByText("receta.md (1)") })
    .getByRole("button", { name: "Eliminar documento" })
    .last()
    .click();
  await expect(main.getByText("receta.md (1)")).toBeHidden();

  await sections.getByRole("button", { name: /^Instrucciones/ }).click();
  await main.getByRole("button", { name: /^Medico/ }).click();
  await main.getByRole("button", { name: "Guardar", exact: true }).click();
  await expect(main.getByText("Guardado", { exact: true })).toBeVisible();
  expect(box.requests("PUT", "settings/instructions")[0].body).toMatchObject({
    instructions: expect.stringMatching(/^Eres un asistente medico local\./),
  });

  await sidebar.getByRole("button", { name: "Configuración" }).click();
  await main.getByRole("button", { name: /^Inbox del cloud/ }).click();
  await expect(main.getByText("factura_enero.pdf")).toBeVisible();
  await main
    .locator("[aria-busy]")
    .filter({ hasText: "factura_enero.pdf" })
    .getByRole("button", { name: "Aprobar" })
    .click();
  await expect(main.getByText("factura_enero.pdf")).toBeHidden();
  await expect(main.getByText("foto.png")).toBeVisible();

  await main.getByRole("button", { name: /^Actividad del cloud/ }).click();
  await expect(main.getByText(/Cadena íntegra · 65 entradas verificadas/)).toBeVisible();
  await main.getByRole("button", { name: "Cargar más antiguas" }).click();
  // The log is drawn near the screen only: its end comes in when scrolled to.
  await main.getByText(/^Cada operación sobre tus archivos/).scrollIntoViewIfNeeded();
  await expect(main.getByText("#1", { exact: true })).toBeVisible();
  await expect(main.getByRole("button", { name: "Cargar más antiguas" })).toBeHidden();
});

test("classic: a long activity log draws a window of entries, yet counts, opens and tabs through all", async ({
  context,
  host,
}) => {
  test.setTimeout(90_000);
  const cloud = cloudAdminControls(box);
  for (let i = 0; i < 400; i += 1)
    cloud.record({
      action: "ingest",
      channel: "web",
      resource: `Documentos/archivo_${i}.pdf`,
      user_id: "p-ana",
      metadata: {},
    });
  const main = await openAsAna(context, host, "classic");
  const sidebar = main.getByRole("complementary", { name: "Barra lateral" });
  await sidebar.getByRole("button", { name: "Configuración" }).click();
  await main.getByRole("button", { name: /^Actividad del cloud/ }).click();
  const log = main.getByRole("list").filter({ hasText: /^#\d+/ });
  const entries = log.getByRole("listitem").filter({ has: main.getByRole("button") });
  const more = main.getByRole("button", { name: "Cargar más antiguas" });
  for (let shown = 50; shown < 300; shown += 50) {
    await expect(entries.first()).toHaveAttribute("aria-setsize", String(shown));
    await more.dispatchEvent("click");
  }
  await expect(entries.first()).toHaveAttribute("aria-setsize", "300");
  expect(await entries.count()).toBeLessThan(100);

  // The newest entry opened, the log's end brought into view and the top again: still open.
  const newest = entries.first().getByRole("button");
  await newest.click();
  await expect(newest).toHaveAttribute("aria-expanded", "true");
  await more.scrollIntoViewIfNeeded();
  await expect(entries.last()).toHaveAttribute("aria-posinset", "300");
  await main.getByRole("heading", { name: "Actividad del cloud" }).scrollIntoViewIfNeeded();
  await expect(entries.first().getByRole("button")).toHaveAttribute("aria-expanded", "true");

  // Tab from the last drawn entry reaches entries that were not drawn when it started.
  const { from, to } = await tabPastDrawnRows(main, log, 5);
  expect(to).toBe(from + 5);
});

test("v3: teach, edit, forget and restore; a pasted text; a rule; the Buzón and the activity", async ({
  context,
  host,
}) => {
  test.setTimeout(90_000);
  const main = await openAsAna(context, host, "v3");
  const nav = main.getByRole("navigation", { name: "Navegación" });
  await nav.getByRole("button", { name: /^Memoria/ }).click();
  await expect(main.getByText("Todo vive en tu caja")).toBeVisible();
  await main.getByRole("tab", { name: "Recuerdos" }).click();

  const field = main.getByLabel("Enséñame algo sobre ti");
  await field.fill("mi perro se llama Chispa");
  await field.press("Enter");
  await expect(main.getByText("Lo recordaré · lo guardé en Relaciones")).toBeVisible();
  const item = main.getByRole("listitem").filter({ hasText: "mi perro se llama Chispa" });
  await item.getByText("mi perro se llama Chispa").dblclick();
  await main.getByLabel("Editar recuerdo").fill("mi perro se llama Chispa y es café");
  await main.getByLabel("Editar recuerdo").press("Enter");
  const edited = main.getByRole("listitem").filter({ hasText: "y es café" });
  await expect(edited).toBeVisible();
  await edited.getByRole("button", { name: "Olvidar" }).click();
  // The page's notices come one after another: the last one's undo holds it for 8 s.
  await expect(main.getByText("Olvidé «mi perro se llama Chispa y es café»")).toBeVisible({
    timeout: 15_000,
  });
  await main.getByRole("button", { name: "Deshacer" }).click();
  await expect(main.getByText("Lo volví a recordar")).toBeVisible();
  await expect(main.getByRole("listitem").filter({ hasText: "y es café" })).toBeVisible();

  await main.getByRole("tab", { name: "Documentos" }).click();
  await main.getByRole("button", { name: "Pegar un texto" }).click();
  await main.getByLabel("Título").fill("Receta del mole");
  await main.getByLabel("Texto", { exact: true }).fill("El mole lleva chile ancho y pasilla.");
  await main.getByRole("button", { name: "Leerlo" }).click();
  await expect(main.getByText("Lo leí: 1 fragmento nuevo")).toBeVisible({ timeout: 15_000 });
  const doc = main.locator(".cf-row").filter({ hasText: "Receta del mole" });
  await doc.getByRole("button", { name: "Quitar" }).click();
  await doc.getByRole("button", { name: "Sí" }).click();
  await expect(main.getByText("Quité «Receta del mole» y sus 1 fragmento")).toBeVisible({
    timeout: 15_000,
  });

  await main.getByRole("tab", { name: "Instrucciones" }).click();
  const rule = main.getByLabel("Nueva regla");
  await rule.fill("Cuando hables de dinero, usa pesos");
  await rule.press("Enter");
  await expect(main.getByText("Agregué la regla")).toBeVisible({ timeout: 15_000 });
  expect(box.requests("PUT", "settings/instructions").at(-1)?.body).toEqual({
    rules: ["Háblame de tú", "Cuando hables de dinero, usa pesos"],
  });

  await nav.getByRole("button", { name: /^Configuración/ }).click();
  await main.getByRole("button", { name: "Buzón" }).click();
  await expect(main.getByText("2 en espera")).toBeVisible();
  await main
    .locator(".cf-row")
    .filter({ hasText: "factura_enero.pdf" })
    .getByRole("button", { name: "Aprobar" })
    .click();
  await expect(main.getByText("1 en espera")).toBeVisible();

  await main.getByRole("button", { name: "Actividad", exact: true }).click();
  await expect(main.getByText("Registro íntegro")).toBeVisible();
  await expect(main.getByText(/Documentos › Facturas › factura_enero\.pdf/)).toBeVisible();
});
