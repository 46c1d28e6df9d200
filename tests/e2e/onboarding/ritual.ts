// Walking the first-run ritual in Chromium against a fake box that is not set up: each step's
// line is tapped away as a user in a hurry would, and each answer given through its form.
import type { BrowserContext, Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect } from "../fixtures";

export const PASSWORD = "Marcador#2026";

export async function freshBox(baseURL: string | undefined, mode = "all"): Promise<FakeBox> {
  const box = await startFakeBox({
    initialized: false,
    allowedOrigins: [new URL(String(baseURL)).origin],
  });
  box.state.onboardingUseCaseMode = mode;
  return box;
}

/** Stores the box's address for the context's first page load, and nothing else. */
export async function storeBoxAddress(context: BrowserContext, box: FakeBox): Promise<void> {
  await context.addInitScript((base) => {
    if (window.sessionStorage.getItem("stored-by-test")) return;
    window.sessionStorage.setItem("stored-by-test", "1");
    window.localStorage.setItem("_mesh_base", base);
  }, box.url);
}

export async function openRitual(
  context: BrowserContext,
  host: BrowserFakeHost,
  box: FakeBox,
  options: { reducedMotion?: boolean } = {},
): Promise<Page> {
  await storeBoxAddress(context, box);
  const main = await host.openWindow("main", APP_PAGE);
  if (options.reducedMotion !== false) await main.emulateMedia({ reducedMotion: "reduce" });
  await expect(main.getByText("Algo está por despertar.", { exact: true }).first()).toBeVisible();
  await expect(main.getByText("Toca para comenzar")).toBeVisible();
  await tap(main);
  return main;
}

/** A tap on the dark screen away from any form: it skips the line being spoken. */
export async function tap(main: Page) {
  await main.getByRole("main", { name: "Primer arranque" }).click({ position: { x: 8, y: 200 } });
}

/** Waits for a step's form, tapping its line away while it is spoken. */
export async function reach(main: Page, step: string) {
  const screen = main.getByRole("main", { name: "Primer arranque" });
  const form = main.getByRole("region", { name: `Paso ${step}` });
  await expect(async () => {
    if (!(await form.isVisible())) await tap(main);
    await expect(screen).toHaveAttribute("data-step", step, { timeout: 500 });
    await expect(form).toBeVisible({ timeout: 500 });
  }).toPass({ timeout: 20_000 });
  return form;
}

const next = (form: ReturnType<Page["getByRole"]>) =>
  form.getByRole("button", { name: "Continuar", exact: true }).click();

/** Passes on a learning step (IDENTITY, BIZ_WEBSITE) as a user who does not want it. */
export async function notNow(main: Page, step: string) {
  await (await reach(main, step)).getByRole("button", { name: "Ahora no" }).click();
}

/** The personal steps, from the first question to the swipe. */
export async function answerPersonal(main: Page, withUseCase = true) {
  if (withUseCase) await (await reach(main, "USE_CASE")).getByText("Uso personal").click();
  const owner = await reach(main, "OWNER");
  await owner.getByLabel("Tu nombre").fill("marta");
  await expect(owner.getByText("Hola, Marta")).toBeVisible();
  await next(owner);
  await (await reach(main, "GENDER")).getByText("En femenino").click();
  await notNow(main, "IDENTITY");
  await next(await reach(main, "VOICE"));
  const theme = await reach(main, "THEME");
  await theme.getByText("Océano").click();
  await next(theme);
  const agent = await reach(main, "AGENT_NAME");
  await agent.getByLabel("Nombre del asistente").fill("nova");
  await expect(agent.getByText("«Hola, soy Nova»")).toBeVisible();
  await next(agent);
  await next(await reach(main, "PERSONALITY"));
  const password = await reach(main, "PASSWORD");
  await password.getByLabel("Clave", { exact: true }).fill(PASSWORD);
  await password.getByLabel("Repite la clave").fill(PASSWORD);
  await next(password);
}

/** The swipe, once the closing line is tapped away. */
export async function reachSwipe(main: Page) {
  const swipe = main.getByRole("button", { name: "Desliza para despertar" });
  await expect(async () => {
    if (!(await swipe.isVisible())) await tap(main);
    await expect(swipe).toBeVisible({ timeout: 500 });
  }).toPass({ timeout: 30_000 });
  return swipe;
}

export const telemetryText = (main: Page) =>
  main.evaluate(() => window.localStorage.getItem("onb_telemetry.v1") ?? "");
