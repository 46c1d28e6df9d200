// The ritual's home path as far as this area goes: IDENTITY reads the inbox after the consent was
// opened (in the system browser inside the host, in a pop-up in a browser), then the IOT step under
// the same onboarding session.
import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { learningControls } from "../../fakebox/routes/onboardingLearning";
import { smartHomeControls } from "../../fakebox/routes/smartHome";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";

const HARNESS = fileURLToPath(new URL("./iotRitualHarness.tsx", import.meta.url));
type HarnessWindow = Window & {
  velmoraRitual: { mount(): void; recorded(): { spoken: string[]; ended: string } };
};

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

async function mount(page: Page) {
  await loadModule(page, HARNESS, "velmoraRitual", { VITE_BOX_URL: box.url });
  await page.evaluate(() => (window as unknown as HarnessWindow).velmoraRitual.mount());
}
const recorded = (page: Page) =>
  page.evaluate(() => (window as unknown as HarnessWindow).velmoraRitual.recorded());

test("inside the host the consent opens in the system browser and the reading goes on", async ({
  host,
}) => {
  test.setTimeout(60_000);
  host.reply("desktop_open_external", null);
  const page = await host.openWindow("main", "/index.html");
  await mount(page);
  await page.getByRole("button", { name: "Conectar Gmail" }).click();
  await expect(page.getByText("6 correos leídos")).toBeVisible({ timeout: 20_000 });
  await expect(page.getByText(/^Listo. Ya te estoy conociendo/)).toBeVisible({ timeout: 10_000 });
  const opened = host.callsTo("desktop_open_external");
  expect(opened).toHaveLength(1);
  const [session] = learningControls(box).identity;
  expect(opened[0]?.args).toEqual({
    url: `https://accounts.example.test/o/oauth2/auth?state=${session?.id}`,
  });
  expect((await recorded(page)).spoken).toEqual([
    "Dame un momento… estoy leyendo tu correo.",
    "Listo. Ya te estoy conociendo. Al final te muestro lo que descubrí.",
  ]);

  // The IOT step reuses the mail's session: no second identity session.
  await page.getByRole("button", { name: "Continuar" }).click();
  await expect(page.getByRole("heading", { name: "Conecta tu hogar" })).toBeVisible();
  await page.getByRole("button", { name: "Buscar dispositivos" }).click();
  await page.getByRole("button", { name: "Continuar" }).click();
  await expect(page.getByRole("heading", { name: /dispositivos encontrados/ })).toBeVisible();
  await page.getByRole("button", { name: "Ahora no" }).click();
  await expect(page.getByText("Fin del ritual")).toBeVisible();
  expect(learningControls(box).identity).toHaveLength(1);
  expect(smartHomeControls(box).iotDone).toBe(1);
  expect(box.iotSockets().map((s) => [s.kind, s.withPreauth])).toEqual([["onboarding", true]]);
  expect(box.printedLog()).not.toContain(String(session?.id));
  expect((await recorded(page)).ended).toBe("skipped");
});

test("in a browser a blocked pop-up gives the error at once, and an http address opens nothing", async ({
  page,
}) => {
  await page.goto("/index.html");
  // The pop-up blocker, counting what was asked of it.
  await page.evaluate(() => {
    const w = window as unknown as { opened: string[] };
    w.opened = [];
    window.open = (url?: string | URL) => {
      w.opened.push(String(url));
      return null;
    };
  });
  const opened = () => page.evaluate(() => (window as unknown as { opened: string[] }).opened);
  await mount(page);
  await page.getByRole("button", { name: "Conectar Gmail" }).click();
  await expect(page.getByText("No se pudo conectar. Puedes reintentar u omitir.")).toBeVisible();
  expect(await opened()).toHaveLength(1);

  learningControls(box).consentUrl = "http://accounts.example.test/o/oauth2/auth";
  await page.getByRole("button", { name: "Reintentar" }).click();
  await expect(page.getByText("No se pudo conectar. Puedes reintentar u omitir.")).toBeVisible();
  await expect.poll(() => box.requests("POST", "onboarding/identity/oauth/start").length).toBe(2);
  await expect(page.getByRole("button", { name: "Reintentar" })).toBeVisible();
  expect(await opened()).toHaveLength(1);
});
