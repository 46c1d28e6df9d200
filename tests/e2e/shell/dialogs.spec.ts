import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { detail, startFakeBox, type FakeBox } from "../../fakebox";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";

const HARNESS = fileURLToPath(new URL("./kitPage.tsx", import.meta.url));

type KitWindow = Window & { velmoraKit: { mount(access: string, refresh: string): Promise<void> } };

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

async function openKit(page: Page): Promise<string[]> {
  const console: string[] = [];
  page.on("console", (message) => console.push(message.text()));
  await page.goto("/index.html");
  await loadModule(page, HARNESS, "velmoraKit", { VITE_BOX_URL: box.url });
  const reply = box.state.sessionReply("p-ana", null);
  await page.evaluate(
    ([access, refresh]) => (window as unknown as KitWindow).velmoraKit.mount(access, refresh),
    [String(reply.access_token), String(reply.refresh_token)],
  );
  return console;
}

test("the mention picker completes a path from the box's tree with the keyboard and the mouse", async ({
  page,
}) => {
  await openKit(page);
  const input = page.getByRole("textbox", { name: "Mensaje" });
  const options = page.getByRole("option");
  await input.click();
  await input.pressSequentially("Mira @");
  await expect(page.getByRole("listbox", { name: "Sistema de archivos" })).toBeVisible();
  await expect(options).toHaveText(["C:\\", "/home/ana"]);

  await input.pressSequentially("C:\\Us");
  await expect(page.getByRole("listbox", { name: "C:\\" })).toBeVisible();
  await expect(options).toHaveText(["USB-copias", "Users", "usuarios.csv"]);
  // Only the drive itself was read, however the letters were spread over the waits.
  const read = box.requests("GET", "files/browse").map((r) => r.query.path);
  expect(new Set(read)).toEqual(new Set(["C:\\"]));

  await input.press("ArrowDown");
  await expect(page.getByRole("option", { selected: true })).toHaveText("Users");
  await input.press("Enter");
  await expect(input).toHaveValue("Mira @C:\\Users\\");
  await expect(options).toHaveText(["ana", "Public"]);
  await input.press("Tab");
  await expect(input).toHaveValue("Mira @C:\\Users\\ana\\");
  await expect(options).toHaveCount(3);

  await page.getByRole("option", { name: "notas.txt" }).click();
  await expect(input).toHaveValue("Mira @C:\\Users\\ana\\notas.txt ");
  await expect(input).toBeFocused();
  await expect(page.getByRole("listbox")).toHaveCount(0);

  // Twenty photos match; the list stops at eighteen and keeps the highlighted one in view.
  await input.pressSequentially("@C:\\Users\\ana\\Fotos\\fo");
  await expect(options).toHaveCount(18);
  for (let i = 0; i < 17; i += 1) await input.press("ArrowDown");
  await expect(page.getByRole("option", { name: "foto-18.jpg" })).toBeInViewport();
  await input.press("Escape");
  await expect(page.getByRole("listbox")).toHaveCount(0);
});

test("a failing v3 confirmation keeps its card and message, the next attempt succeeds and closes", async ({
  page,
}) => {
  const console = await openKit(page);
  box.script(
    "PUT",
    "prueba/exponer",
    { status: 422, body: detail.list("El código no es válido") },
    { status: 200, body: { enabled: true } },
  );
  await page.getByRole("button", { name: "Abrir…" }).click();
  const card = page.getByRole("alertdialog", { name: "Abrir tu servidor a internet" });
  await expect(card).toBeVisible();
  const box460 = await card.boundingBox();
  expect([box460?.width, box460?.y]).toEqual([460, 110]);

  const password = card.getByLabel("Contraseña");
  const code = card.getByLabel("Código");
  const confirm = card.getByRole("button", { name: "Abrir" });
  await expect(password).toBeFocused();
  await expect(password).toHaveAttribute("type", "password");
  await expect(confirm).toBeDisabled();
  await password.fill("clave-secreta");
  await code.fill("000000");
  await code.press("Enter");
  await expect(card.getByRole("alert")).toHaveText("El código no es válido");
  await expect(password).toHaveValue("clave-secreta");

  await code.fill("123456");
  await confirm.click();
  await expect(card).toHaveCount(0);
  await expect(page.getByRole("status").filter({ hasText: "Servidor abierto" })).toBeVisible();
  expect(box.requests("PUT", "prueba/exponer").map((r) => r.body)).toEqual([
    { enabled: true, credential: "clave-secreta", totp_code: "000000" },
    { enabled: true, credential: "clave-secreta", totp_code: "123456" },
  ]);
  expect(console.join("\n")).not.toContain("clave-secreta");

  // A new card starts empty: nothing typed for the last one stays in the page.
  await page.getByRole("button", { name: "Abrir…" }).click();
  await expect(card.getByLabel("Contraseña")).toHaveValue("");
  await page.keyboard.press("Escape");
  await expect(card).toHaveCount(0);
});

test("queued toasts show in turn for their own time, and Deshacer moves on at once", async ({
  page,
}) => {
  const start = new Date("2026-12-15T10:00:00Z").getTime();
  await page.clock.install({ time: start });
  await openKit(page);
  // Paused, so a slow machine cannot let a toast's time run out between two steps of the test.
  await page.clock.pauseAt(start + 60_000);
  const toast = page.locator(".cf-toast");
  await page.getByRole("button", { name: "Avisar tres" }).click();
  await expect(toast).toHaveText("Primero");
  // The holder, not the toast: the toast slides in, the holder stays where the page put it.
  const placed = await page.locator(".cf-toasts").boundingBox();
  const viewport = page.viewportSize();
  expect(Math.round((placed?.y ?? 0) + (placed?.height ?? 0))).toBe((viewport?.height ?? 0) - 26);
  expect(Math.round((placed?.x ?? 0) + (placed?.width ?? 0) / 2)).toBe((viewport?.width ?? 0) / 2);

  await page.clock.runFor(3_900);
  await expect(toast).toHaveText("Primero");
  await page.clock.runFor(200);
  await expect(toast).toHaveText("SegundoDeshacer");
  await page.clock.runFor(7_000);
  await expect(toast).toHaveText("SegundoDeshacer");
  await toast.getByRole("button", { name: "Deshacer" }).click();
  await expect(toast).toHaveText("Tercero");
  await page.clock.runFor(4_100);
  await expect(toast).toHaveText("Deshecho");
  await page.clock.runFor(4_100);
  await expect(toast).toHaveCount(0);
});

test("the classic confirmation closes on Escape and the backdrop, and confirms on its button", async ({
  page,
}) => {
  await openKit(page);
  const open = page.getByRole("button", { name: "Borrar nota" });
  const dialog = page.getByRole("alertdialog", { name: "¿Borrar la nota?" });
  await open.click();
  await expect(dialog).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(dialog).toHaveCount(0);
  await expect(open).toBeFocused();

  await open.click();
  await page.mouse.click(5, 5);
  await expect(dialog).toHaveCount(0);

  await open.click();
  await dialog.getByText("No se puede deshacer.").click();
  await expect(dialog).toBeVisible();
  await dialog.getByRole("button", { name: "Borrar" }).click();
  await expect(page.getByText("Nota borrada")).toBeVisible();
});
