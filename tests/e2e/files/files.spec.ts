// The files tab in Chromium, inside the whole program against the fake box, in both designs:
// browsing "Mi Nube", a big video uploaded in chunks that resumes after a dropped chunk, a folder
// downloaded as a ZIP, a file brought back from the trash, and a document found with Ctrl+K.
import { createHash } from "node:crypto";
import { mkdtemp, rm, truncate, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { storedHash } from "../../fakebox/routes/files";
import { expect, test } from "../fixtures";
import { openFiles } from "./openFiles";

let box: FakeBox;
let folder: string;

test.beforeEach(async ({ baseURL, context }) => {
  // These tests open the program's own page only; without request interception the big
  // uploads go to the box as they do in the program, not through the test's protocol.
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  folder = await mkdtemp(join(tmpdir(), "velmora-files-"));
});

test.afterEach(async () => {
  await box.stop();
  await rm(folder, { recursive: true, force: true });
});

// Above the 150 MiB of a plain upload: 19 chunks.
const VIDEO_BYTES = 160_000_000;

test("v3: a 160 MB video goes up in chunks, resumes after a lost chunk, and lands in Videos", async ({
  context,
  host,
}) => {
  test.setTimeout(300_000);
  const main = await openFiles(context, host, box, "v3");
  await expect(main.getByRole("button", { name: /^Videos/ })).toBeVisible();
  await expect(main.getByText("Estas carpetas son fijas", { exact: false })).toBeVisible();

  // A sparse file: 200 MB of zeros on disk, read by the page one slice at a time.
  const video = join(folder, "vacaciones.mp4");
  await writeFile(video, "");
  await truncate(video, VIDEO_BYTES);
  const expected = createHash("sha256").update(Buffer.alloc(VIDEO_BYTES)).digest("hex");

  // The box loses the third chunk. (A dropped connection would do the same, but Chromium quietly
  // sends a PUT again when its connection closes unanswered, so the test could not see it.)
  box.script(
    "PUT",
    "media/upload/:id",
    { passthrough: true },
    { passthrough: true },
    { status: 503, body: { detail: "Se perdió el trozo" } },
  );
  await main.getByLabel("Elegir archivos").setInputFiles(video);
  const queue = main.getByRole("complementary", { name: "Transferencias" });
  // Three chunks go before the lost one; a loaded machine takes a while for them.
  await expect(queue.getByText("Se perdió el trozo")).toBeVisible({ timeout: 120_000 });

  await queue.getByRole("button", { name: "Quitar" }).click();
  await main.getByLabel("Elegir archivos").setInputFiles(video);
  await expect(queue.getByText("Guardado en Mi Nube/Videos")).toBeVisible({ timeout: 240_000 });
  const offsets = box
    .requests("PUT", "media/upload/up-1")
    .map((r) => Number(r.headers["x-offset"]));
  // The second try starts where the box stopped: the third chunk again, never from 0.
  expect(offsets.slice(0, 4)).toEqual([0, 8_388_608, 16_777_216, 16_777_216]);
  expect(box.requests("POST", "media/upload/init")).toHaveLength(2);
  expect(storedHash(box, "C:\\video\\vacaciones.mp4")).toBe(expected);
});

test("v3: a PDF above 150 MB is refused before anything is sent", async ({ context, host }) => {
  const main = await openFiles(context, host, box, "v3");
  const pdf = join(folder, "manual.pdf");
  await writeFile(pdf, "");
  await truncate(pdf, 200_000_000);
  await main.getByLabel("Elegir archivos").setInputFiles(pdf);
  await expect(
    main.getByText("Pesa 200 MB: arriba de 150 MB solo se suben videos y audios"),
  ).toBeVisible();
  expect(box.requests("POST", "files/upload")).toHaveLength(0);
  expect(box.requests("POST", "media/upload/init")).toHaveLength(0);
});

test("v3: a folder downloads as a ZIP, a trashed note comes back with Deshacer and from the trash", async ({
  context,
  host,
}) => {
  const main = await openFiles(context, host, box, "v3");
  await main.getByRole("button", { name: /^Documentos/ }).click();
  await expect(main.getByRole("button", { name: /^Plan de viaje\.md/ })).toBeVisible();

  const saved = main.waitForEvent("download");
  await main.getByRole("button", { name: "Acciones de Recetas" }).click();
  await main.getByRole("menu").getByRole("button", { name: "Descargar" }).click();
  expect((await saved).suggestedFilename()).toBe("Recetas.zip");
  await expect(main.getByText("En Descargas · Recetas.zip")).toBeVisible();

  await main.getByRole("button", { name: "Acciones de Plan de viaje.md" }).click();
  await main.getByRole("menu").getByRole("button", { name: "Eliminar" }).click();
  await expect(main.getByText("Mandé «Plan de viaje.md» a la papelera")).toBeVisible();
  await main.getByRole("button", { name: "Deshacer" }).click();
  await expect(main.getByText("Regresé «Plan de viaje.md»")).toBeVisible();
  await expect(main.getByRole("button", { name: /^Plan de viaje\.md/ })).toBeVisible();

  await main.getByRole("button", { name: "Acciones de Plan de viaje.md" }).click();
  await main.getByRole("menu").getByRole("button", { name: "Eliminar" }).click();
  await main.getByRole("button", { name: "Papelera", exact: true }).click();
  await main.getByRole("button", { name: "Regresar", exact: true }).click();
  await expect(main.getByText("Regresé «Plan de viaje.md»")).toBeVisible();
  expect(box.requests("POST", "files/trash/t-2/restore").map((r) => r.body)).toEqual([
    { conflict: "rename" },
  ]);
});

test("classic: browse, download the folder as a ZIP, move a file to the trash and restore it, find it with Ctrl+K", async ({
  context,
  host,
}) => {
  const main = await openFiles(context, host, box, "classic");
  const files = main.getByRole("list", { name: "Archivos" });
  await expect(files.getByRole("button").first()).toHaveText("Documentos");
  await files.getByRole("button", { name: "Documentos", exact: true }).click();
  await expect(main.getByText("1 carpeta, 2 archivos", { exact: false })).toBeVisible();

  const saved = main.waitForEvent("download");
  await main.getByRole("button", { name: "Descargar carpeta (ZIP)" }).click();
  expect((await saved).suggestedFilename()).toBe("documents.zip");
  await expect(main.getByText("Descargado: documents.zip")).toBeVisible();

  await main.getByRole("button", { name: "Acciones de Plan de viaje.md" }).click();
  await main.getByRole("menu").getByRole("button", { name: "Eliminar" }).click();
  await expect(
    main.getByText("Plan de viaje.md se moverá a la papelera. Podrás recuperarlo durante 30 días."),
  ).toBeVisible();
  await main.getByRole("button", { name: "Mover a la papelera" }).last().click();
  await expect(main.getByText('"Plan de viaje.md" enviado a la papelera')).toBeVisible();
  await main.getByRole("button", { name: /^Papelera/ }).click();
  await main.getByRole("button", { name: "Restaurar" }).click();
  await expect(main.getByText('"Plan de viaje.md" restaurado')).toBeVisible();

  await main.keyboard.press("Control+k");
  const palette = main.getByRole("dialog", { name: "Buscar en tu nube" });
  await expect(palette.getByRole("textbox")).toBeFocused();
  await palette.getByRole("textbox").fill("Oaxaca");
  await expect(palette.getByRole("option", { selected: true })).toContainText("Plan de viaje.md");
  await expect(palette.getByText("Monte Albán", { exact: false }).first()).toBeVisible();
  await expect(palette.getByText("Match indexado")).toBeVisible();
  expect(box.requests("GET", "cloud/search").at(-1)?.query).toEqual({ q: "Oaxaca", limit: "8" });
  await main.keyboard.press("Escape");
  await expect(palette).toBeHidden();
});

// A double click on a folder: its first click opens the folder, and the second lands on whatever
// the listing drew in its place, which must not open too.
for (const design of ["classic", "v3"] as const) {
  test(`${design}: a double click on a folder opens that folder only`, async ({
    context,
    host,
  }) => {
    const main = await openFiles(context, host, box, design);
    // A v3 tile's name carries the folder's size after its label.
    const documents = main.getByRole("button", { name: /^Documentos( |$)/ }).first();
    const at = await documents.boundingBox();
    if (!at) throw new Error("Documentos has no box");
    const browsed = () => box.requests("GET", "files/browse").map((r) => String(r.query.path));
    await main.mouse.click(at.x + at.width / 2, at.y + at.height / 2);
    await expect.poll(() => browsed().some((path) => /documents$/.test(path))).toBe(true);
    // The second press of a double click alone, where the listing drew Recetas (a v3 row's name
    // carries its kind). The first press was the click above.
    const recipes = await main.getByRole("button", { name: /^Recetas( |$)/ }).boundingBox();
    if (!recipes) throw new Error("Recetas has no box");
    await main.mouse.move(recipes.x + recipes.width / 2, recipes.y + recipes.height / 2);
    await main.mouse.down({ clickCount: 2 });
    await main.mouse.up({ clickCount: 2 });
    // One level up from Documentos is the root again; from Recetas it would be Documentos.
    await main.getByRole("button", { name: "Subir un nivel" }).click();
    await expect(main.getByRole("button", { name: /^Imágenes( |$)/ }).first()).toBeVisible();
    expect(browsed().filter((path) => /Recetas$/.test(path))).toEqual([]);
  });
}
