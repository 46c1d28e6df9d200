// The classic kiosk page in Chromium, the whole app at APP_PAGE under the fake host and against the
// fake box: the lost connection and its retries on the page's clock, the quick tools, the clipboard
// assistant from its hotkey and a PDF handed over by the file manager.
import type { BrowserContext } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect, test } from "../fixtures";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

async function openKiosk(context: BrowserContext, host: BrowserFakeHost) {
  await context.addInitScript((base) => window.localStorage.setItem("_mesh_base", base), box.url);
  const main = await host.openWindow("main", APP_PAGE);
  const errors: string[] = [];
  main.on("pageerror", (error) => errors.push(error.message));
  return { main, errors };
}

test("retries a box that refuses the kiosk session after 2.5 s, then 3.5 s, and at once on request", async ({
  context,
  host,
}) => {
  box.scriptAlways("POST", "quick/session", { abort: true });
  const tries = () => box.requests("POST", "quick/session").length;
  await context.addInitScript((base) => window.localStorage.setItem("_mesh_base", base), box.url);
  // The page's timers stand still unless the test moves them; the box's answers come in real time.
  await context.clock.install({ time: new Date("2026-12-16T10:00:00") });
  await context.clock.pauseAt(new Date("2026-12-16T10:00:01"));
  const main = await host.openWindow("main", APP_PAGE);
  await expect(main.getByText("Sin conexión")).toBeVisible();
  await expect(main.getByText("Reintentando…")).toBeVisible();
  // Chromium itself may send a request again once on a reset connection, so each try is seen
  // as requests arriving, and none arriving before its time.
  let seen = tries();
  const next = async (before: number, after: number) => {
    await main.clock.runFor(before);
    // A moment of real time for a try that came too early to reach the box.
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(tries()).toBe(seen);
    await main.clock.runFor(after);
    await expect.poll(tries).toBeGreaterThan(seen);
    seen = tries();
  };
  await next(2400, 200);
  await next(3400, 200);
  await next(4800, 200);
  await main.getByRole("button", { name: "Reintentar ahora" }).click();
  await expect.poll(tries).toBeGreaterThan(seen);

  box.unscript("POST", "quick/session");
  await main.getByRole("button", { name: "Reintentar ahora" }).click();
  await expect(main.getByRole("button", { name: "Herramientas rápidas" })).toBeVisible();
});

test("runs the demo scene, switches the demo light and opens the clipboard assistant from its hotkey", async ({
  context,
  host,
}) => {
  const { main, errors } = await openKiosk(context, host);
  await main.getByRole("button", { name: "Herramientas rápidas" }).click();
  const sheet = main.getByRole("dialog", { name: "Herramientas rápidas" });
  await sheet.getByRole("button", { name: "Noche" }).click();
  await expect(sheet.getByText("Escena Noche lista")).toBeVisible();
  const light = sheet.getByRole("button", { name: /Lámpara del cuarto/ });
  await light.click();
  await expect(light).toHaveAttribute("aria-pressed", "true");
  await expect
    .poll(() => box.requests("POST", "quick/iot/control").map((r) => r.body))
    .toEqual([{ device_id: "luz-cuarto", action: "on" }]);
  await main.keyboard.press("Escape");
  await expect(sheet).toBeHidden();

  host.clipboard = "Reunión el martes a las 10 con el equipo de ventas";
  host.emit("desktop:clipboard-assist");
  const assistant = main.getByRole("dialog");
  await expect(assistant).toBeVisible();
  await expect(assistant.getByText(host.clipboard)).toBeVisible();
  expect(errors).toEqual([]);
});

test("reads a PDF the file manager hands over to summarize, through the host and the box", async ({
  context,
  host,
}) => {
  host.handle("desktop_read_file_base64", () => "JVBERi0xLjQ=");
  const { main, errors } = await openKiosk(context, host);
  await expect(main.getByRole("button", { name: "Herramientas rápidas" })).toBeVisible();
  host.emit("desktop:file-intent", {
    path: "/home/ana/informe.pdf",
    name: "informe.pdf",
    action: "summarize",
  });
  await expect
    .poll(() => box.requests("POST", "quick/extract-pdf").map((r) => r.body))
    .toEqual([{ base64: "JVBERi0xLjQ=", name: "informe.pdf" }]);
  expect(host.callsTo("desktop_read_file_base64").map((c) => c.args)).toEqual([
    { path: "/home/ana/informe.pdf" },
  ]);
  await expect(main.getByRole("alert")).toHaveCount(0);

  host.fail("desktop_read_file_base64", "no existe el archivo (os error 2)");
  host.emit("desktop:file-intent", {
    path: "/home/ana/otro.pdf",
    name: "otro.pdf",
    action: "attach",
  });
  await expect(main.getByRole("alert")).toHaveText("no existe el archivo (os error 2)");
  expect(errors).toEqual([]);
});
