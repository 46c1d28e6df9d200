// The main window's boot as a user meets it in Chromium: the ring, the kiosk, the login page after
// "Iniciar sesión" and after a reload, a sign-in into the shell and the lock back to the kiosk,
// the connection screen's retry, and the v3 design.
import type { BrowserContext } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { APP_PAGE, expect, test } from "../fixtures";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

async function storeOnce(context: BrowserContext, entries: Record<string, string>) {
  // Only the first load of each page: a reload must find what the page itself left.
  await context.addInitScript((values) => {
    if (window.sessionStorage.getItem("stored-by-test")) return;
    window.sessionStorage.setItem("stored-by-test", "1");
    for (const [key, value] of Object.entries(values)) window.localStorage.setItem(key, value);
  }, entries);
}

test("a home box signed out: the ring, the kiosk, the login page also after a reload, the shell and the lock", async ({
  context,
  host,
}) => {
  await storeOnce(context, { _mesh_base: box.url });
  box.script("GET", "auth/status", { delayMs: 500, passthrough: true });
  const main = await host.openWindow("main", APP_PAGE);
  await expect(main.getByRole("status", { name: "Cargando" })).toBeVisible();
  const kiosk = main.getByRole("button", { name: "Herramientas rápidas" });
  await expect(kiosk).toBeVisible();
  await main.getByRole("button", { name: "Iniciar sesión" }).click();
  const welcome = main.getByRole("heading", { name: "Bienvenido" });
  await expect(welcome).toBeVisible();
  await main.reload();
  await expect(welcome).toBeVisible();

  await main.getByRole("button", { name: /^Ana/ }).click();
  const password = main.getByPlaceholder("Ingresa tu contraseña");
  await password.fill("admin123");
  await password.press("Enter");
  const sidebar = main.getByRole("complementary", { name: "Barra lateral" });
  await expect(sidebar.getByText("Ana", { exact: true })).toBeVisible();
  await sidebar.getByRole("button", { name: /Bloquear/ }).click();
  await expect(kiosk).toBeVisible();
});

test("a box that does not answer: the connection screen, whose retry brings the ring back", async ({
  context,
  host,
}) => {
  await storeOnce(context, { _mesh_base: "http://127.0.0.1:9" });
  const main = await host.openWindow("main", APP_PAGE);
  const screen = main.getByRole("heading", { name: "Sin conexión con el servidor" });
  await expect(screen).toBeVisible({ timeout: 15_000 });
  await main.getByRole("button", { name: "Reintentar conexión" }).click();
  await expect(main.getByRole("status", { name: "Cargando" })).toBeVisible();
  await expect(screen).toBeVisible({ timeout: 15_000 });
});

test("the v3 design: the kiosk inside the signed-out frame, the login page and the way back", async ({
  context,
  host,
}) => {
  await storeOnce(context, { _mesh_base: box.url, ui_v3: "1" });
  const main = await host.openWindow("main", APP_PAGE);
  await main.getByRole("button", { name: "Iniciar sesión" }).click();
  await expect(main.getByRole("heading", { name: "¿Quién eres?" })).toBeVisible();
  await main.getByRole("button", { name: /Volver con Velmora/ }).click();
  await expect(main.getByText(/^Espacio de /)).toBeVisible();
});
