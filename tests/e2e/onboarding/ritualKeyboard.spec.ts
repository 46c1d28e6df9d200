// The first run with the keyboard alone, from the dark first screen to the signed-in app: the
// start is a focused button, each answer is reached with Tab and given with the keys, and no line
// needs a tap to end.
import type { Locator, Page } from "@playwright/test";
import type { FakeBox } from "../../fakebox";
import { APP_PAGE, expect, test } from "../fixtures";
import { freshBox, PASSWORD, storeBoxAddress } from "./ritual";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await freshBox(baseURL);
});

test.afterEach(async () => {
  await box.stop();
});

/** Presses Tab until `target` holds the focus; a control Tab never reaches fails the walk. */
async function tabTo(page: Page, target: Locator) {
  for (let presses = 0; presses < 25; presses++) {
    if (await target.evaluate((el) => el === document.activeElement)) return;
    await page.keyboard.press("Tab");
  }
  throw new Error(`Tab never reached ${target.toString()}`);
}

/** The step's form once its line has been spoken out, with nothing pressed to hurry it. */
async function form(page: Page, step: string): Promise<Locator> {
  const region = page.getByRole("region", { name: `Paso ${step}` });
  await expect(region).toBeVisible({ timeout: 30_000 });
  return region;
}

async function press(page: Page, control: Locator, key = "Enter") {
  await tabTo(page, control);
  await page.keyboard.press(key);
}

async function type(page: Page, field: Locator, text: string) {
  await tabTo(page, field);
  await page.keyboard.type(text);
}

const next = (page: Page, step: Locator) =>
  press(page, step.getByRole("button", { name: "Continuar", exact: true }));

test("the personal first run by keyboard, from the first screen to the signed-in app", async ({
  context,
  host,
}) => {
  test.setTimeout(180_000);
  await storeBoxAddress(context, box);
  const main = await host.openWindow("main", APP_PAGE);
  await main.emulateMedia({ reducedMotion: "reduce" });
  const start = main.getByRole("button", { name: "Toca para comenzar" });
  await expect(start).toBeFocused({ timeout: 15_000 });
  await main.keyboard.press("Enter");

  await press(main, (await form(main, "USE_CASE")).getByRole("button", { name: /^Uso personal/ }));
  const owner = await form(main, "OWNER");
  await type(main, owner.getByLabel("Tu nombre"), "marta");
  await next(main, owner);
  await press(main, (await form(main, "GENDER")).getByRole("button", { name: /^En femenino/ }));
  await press(main, (await form(main, "IDENTITY")).getByRole("button", { name: "Ahora no" }));
  await next(main, await form(main, "VOICE"));
  const theme = await form(main, "THEME");
  await press(main, theme.getByRole("button", { name: /^Océano/ }));
  await next(main, theme);
  const agent = await form(main, "AGENT_NAME");
  await type(main, agent.getByLabel("Nombre del asistente"), "nova");
  await next(main, agent);
  await next(main, await form(main, "PERSONALITY"));
  const password = await form(main, "PASSWORD");
  await type(main, password.getByLabel("Clave", { exact: true }), PASSWORD);
  await type(main, password.getByLabel("Repite la clave"), PASSWORD);
  await next(main, password);

  const swipe = main.getByRole("button", { name: "Desliza para despertar" });
  await expect(swipe).toBeVisible({ timeout: 30_000 });
  await press(main, swipe);
  await expect(main.getByRole("main", { name: "Primer arranque" })).toBeHidden({ timeout: 20_000 });
  await expect(main.getByText("Bienvenido, Marta")).toBeVisible({ timeout: 15_000 });
});
