import { startFakeBox, type FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { expect, test } from "../fixtures";
import { openStudioPage } from "./openStudioPage";

const PLAN = "documentos/plan-semana.md";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

const openPage = (host: BrowserFakeHost, design: "classic" | "v3") =>
  openStudioPage(host, box, { design, pausedClock: true });

const summaries = () =>
  box
    .requests("PATCH", "user-files/content")
    .map((r) => (r.body as { change_summary: string }).change_summary);

test("the classic studio opens a document, autosaves, saves, restores and downloads it", async ({
  host,
}) => {
  const page = await openPage(host, "classic");
  await page.getByRole("button", { name: "Studio" }).click();
  const studio = page.getByRole("region", { name: "Document Studio" });
  await expect(studio.getByRole("heading", { name: "Plan de la semana" })).toBeVisible();
  await expect(studio.getByTitle("Historial de versiones")).toHaveText("v3");
  await expect(page.getByRole("separator", { name: "Arrastrar para redimensionar" })).toBeVisible();

  await studio.getByRole("button", { name: "Vista dividida" }).click();
  const editor = studio.getByRole("textbox", { name: "Editor del documento" });
  await editor.press("End");
  await editor.pressSequentially(" y más");
  await expect(studio.getByRole("status", { name: "Cambios sin guardar" })).toBeVisible();
  await page.clock.runFor(3000);
  await expect(studio.getByRole("status", { name: "Guardado" })).toBeVisible();
  expect(summaries()).toEqual(["Auto-guardado"]);
  // The autosave does not reload the list, so the toolbar still counts the versions it had.
  await expect(studio.getByTitle("Historial de versiones")).toHaveText("v3");

  await editor.pressSequentially("!");
  await page.keyboard.press("Control+s");
  await expect(studio.getByTitle("Historial de versiones")).toHaveText("v5");
  expect(summaries()).toEqual(["Auto-guardado", "Edición manual"]);
  await page.clock.runFor(5000);
  expect(summaries()).toEqual(["Auto-guardado", "Edición manual"]);

  await studio.getByTitle("Historial de versiones").click();
  await page.getByRole("menuitem", { name: /^v1/ }).click();
  await expect(studio.getByTitle("Historial de versiones")).toHaveText("v6");
  await expect(editor).toHaveValue("# Plan de la semana\n\n- Revisar el presupuesto\n");

  const download = page.waitForEvent("download");
  await studio.getByTitle("Descargar documento").click();
  expect((await download).suggestedFilename()).toBe("plan-semana.md");

  await studio.getByTitle("Copiar contenido al portapapeles").click();
  await expect(studio.getByTitle("Copiar contenido al portapapeles")).toHaveText("¡Copiado!");
  expect(host.clipboard).toBe("# Plan de la semana\n\n- Revisar el presupuesto\n");
  expect(box.state.userFiles.get(PLAN)?.content).toBe(host.clipboard);
});

test("the classic studio's share follows the divider between 25 % and 75 %, and a narrow window shows tabs", async ({
  host,
}) => {
  const page = await openPage(host, "classic");
  await page.getByRole("button", { name: "Studio" }).click();
  const divider = page.getByRole("separator", { name: "Arrastrar para redimensionar" });
  await expect(divider).toHaveAttribute("aria-valuenow", "55");
  const dragTo = async (x: number) => {
    const at = await divider.boundingBox();
    if (!at) throw new Error("no divider");
    await page.mouse.move(at.x + 2, at.y + 100);
    await page.mouse.down();
    await page.mouse.move(x, at.y + 100, { steps: 4 });
    await page.mouse.up();
  };
  await dragTo(5);
  await expect(divider).toHaveAttribute("aria-valuenow", "25");
  await dragTo(1270);
  await expect(divider).toHaveAttribute("aria-valuenow", "75");

  await page.setViewportSize({ width: 600, height: 700 });
  await expect(page.getByRole("tab", { name: "plan-semana.md" })).toHaveAttribute(
    "aria-selected",
    "true",
  );
  await expect(page.getByRole("region", { name: "Document Studio" })).toBeVisible();
  await page.getByRole("tab", { name: "Chat" }).click();
  await expect(page.getByRole("region", { name: "Document Studio" })).toHaveCount(0);
  await expect(page.getByText("gastos.csv")).toBeVisible();
});

test("the v3 studio opens, edits, saves and restores with its notices", async ({ host }) => {
  const page = await openPage(host, "v3");
  await page.getByRole("button", { name: "Studio" }).click();
  const studio = page.getByRole("region", { name: "Document Studio" });
  await expect(studio.getByText("Versión 2 · guardada")).toBeVisible();
  expect(await studio.evaluate((element) => element.getBoundingClientRect().width)).toBe(548);

  await studio.getByRole("button", { name: "Editar" }).click();
  await studio.getByRole("textbox", { name: "Texto del documento" }).fill("# Nuevo plan");
  await expect(studio.getByText("Sin guardar", { exact: true })).toBeVisible();
  await studio.getByRole("button", { name: /^Guardar/ }).click();
  await expect(studio.getByText("Guardé una versión nueva")).toBeVisible();
  await expect(studio.getByText("Versión 3 · guardada")).toBeVisible();

  await studio.getByRole("button", { name: "Historial de versiones" }).click();
  await studio.getByRole("menuitem", { name: /^Versión 1/ }).click();
  await expect(studio.getByText("Regresé a la versión 1")).toBeVisible();
  expect(box.requests("POST", "user-files/versions/restore").map((r) => r.body)).toEqual([
    { path: PLAN, version: 1 },
  ]);
  expect(summaries()).toEqual(["Edición manual"]);
});

test("file and link cards, and the answer's links and code, stay on the loopback and go out through the host", async ({
  host,
}) => {
  const page = await openPage(host, "classic");
  const leaving: string[] = [];
  page.on("request", (request) => {
    const { hostname, protocol } = new URL(request.url());
    if ((protocol === "http:" || protocol === "https:") && hostname !== "127.0.0.1") {
      leaving.push(request.url());
    }
  });

  const sources = page.getByRole("region", { name: "Lo que consulté" });
  const cards = sources.getByRole("button");
  // Each card appears 70 ms after the one before, the seventh and later all at 420 ms.
  await expect(cards.nth(0)).toBeVisible();
  await expect(cards.nth(1)).toBeHidden();
  await page.clock.runFor(70);
  await expect(cards.nth(1)).toBeVisible();
  await expect(cards.nth(2)).toBeHidden();
  await page.clock.runFor(280);
  await expect(cards.nth(5)).toBeVisible();
  await expect(cards.nth(6)).toBeHidden();
  await page.clock.runFor(70);
  await expect(cards.nth(6)).toBeVisible();
  await expect(cards.nth(7)).toBeVisible();
  await expect(cards.nth(0)).toContainText("Página de sitio0.example");
  await expect(cards.nth(0)).toContainText("Abierto");
  await expect(cards.nth(1)).toContainText("Fuente");
  expect(box.requests("GET", "quick/link-preview")).toHaveLength(8);

  const before = page.url();
  await cards.nth(2).click();
  await page.getByRole("link", { name: "la guía" }).click();
  await page.getByText("este enlace").click();
  expect(host.callsTo("desktop_open_external").map((c) => c.args.url)).toEqual([
    "https://sitio2.example/articulo",
    "https://docs.example/guia",
  ]);
  expect(page.url()).toBe(before);

  await page.getByRole("button", { name: "Copiar", exact: true }).click();
  await expect(page.getByRole("button", { name: "Copiado", exact: true })).toBeVisible();
  expect(host.callsTo("desktop_write_clipboard").map((c) => c.args.text)).toEqual([
    "npm ci --no-audit",
  ]);

  const csv = page
    .getByText("gastos.csv")
    .locator("xpath=ancestor::div[contains(@class,'rounded-xl')]");
  await csv.getByRole("button", { name: "Previa" }).click();
  await expect(page.getByRole("columnheader", { name: "concepto" })).toBeVisible();
  const docx = page
    .getByText("carta.docx")
    .locator("xpath=ancestor::div[contains(@class,'rounded-xl')]");
  await expect(docx.getByRole("button")).toHaveText(["Descargar"]);

  // The clicks outside the panel closed it; its toggle opens it again, with the previews it had.
  await page.getByRole("button", { name: "Ver fuentes (8)" }).click();
  await expect(cards.nth(7)).toBeVisible();
  await page.getByRole("button", { name: "Esconder fuentes" }).click();
  await expect(sources).toBeHidden();
  expect(box.requests("GET", "quick/link-preview")).toHaveLength(8);
  expect(leaving).toEqual([]);
});

test("the clipboard assistant streams an action's lines in order, and closing stops the stream", async ({
  host,
}) => {
  const page = await openPage(host, "classic");
  const line = (content: string) => `${JSON.stringify({ type: "text", content })}\n`;
  box.script("POST", "quick/chat/stream", {
    chunks: [line("Primero, "), line("segundo, "), line("tercero.")],
    chunkDelayMs: 150,
  });
  await page.getByRole("textbox", { name: "Texto copiado" }).fill("TypeError: x is undefined");
  await page.getByRole("button", { name: "Abrir el portapapeles" }).click();
  const dialog = page.getByRole("dialog");
  await expect(dialog).toContainText("Portapapeles");
  await expect(dialog).toContainText("Error");
  await dialog.getByRole("button", { name: "Explicar y solucionar" }).click();
  const result = page.getByTestId("clipboard-result");
  await expect(result).toHaveText("Primero, segundo, tercero.");
  await dialog.getByRole("button", { name: "Copiar resultado" }).click();
  await expect(dialog.getByRole("button", { name: "Copiado" })).toBeVisible();
  expect(host.clipboard).toBe("Primero, segundo, tercero.");

  box.script("POST", "quick/chat/stream", {
    chunks: [line("uno "), line("dos "), line("tres")],
    chunkDelayMs: 1500,
  });
  await dialog.getByRole("button", { name: "Otra acción" }).click();
  await dialog.getByRole("button", { name: "Explicar", exact: true }).click();
  await expect(result).toHaveText("uno");
  await page.keyboard.press("Escape");
  await expect(dialog).toBeHidden();
  await expect.poll(() => box.requests("POST", "quick/chat/stream")[1]?.closedEarly).toBe(true);
  expect((box.requests("POST", "quick/chat/stream")[1].body as { voice: boolean }).voice).toBe(
    false,
  );
});
