// The classic home screens in Chromium, the whole app at APP_PAGE under the fake host and against
// the fake box: the first-run welcome the ritual leaves for the first landing, and the dashboard's
// live health with a quick action that opens chat.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { voiceControls } from "../../fakebox/routes/voice";
import { openClassicSignedIn } from "../desktop/classicDesktop";
import { expect, test } from "../fixtures";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

test("welcomes Lucía once after the first run, then asks her first question aloud", async ({
  context,
  host,
}) => {
  await context.addInitScript(() => {
    if (window.sessionStorage.getItem("awakened-by-test")) return;
    window.sessionStorage.setItem("awakened-by-test", "1");
    window.sessionStorage.setItem("onb_awakened", "Lucía");
  });
  const main = await openClassicSignedIn(context, host, box);
  const errors: string[] = [];
  main.on("pageerror", (error) => errors.push(error.message));
  const layer = main.getByTestId("welcome-layer");
  await expect(layer).toContainText("Bienvenido, Lucía");
  await expect(layer).toContainText("Tu espacio está listo");
  await expect(layer).toBeHidden({ timeout: 8_000 });
  await expect(
    main.getByRole("heading", { name: "¿En qué te ayudo primero, Lucía?" }),
  ).toBeVisible();
  await expect
    .poll(() => voiceControls(box).texts.map((record) => record.text))
    .toEqual(["¿En qué te ayudo primero, Lucía?"]);
  expect(await main.evaluate(() => window.sessionStorage.getItem("onb_awakened"))).toBeNull();

  await main.reload();
  await expect(main.getByRole("heading", { name: "¿En qué te puedo ayudar?" })).toBeVisible();
  await expect(main.getByTestId("welcome-layer")).toHaveCount(0);
  expect(errors).toEqual([]);
});

test("shows the box's health under Métricas and sends a quick action to chat", async ({
  context,
  host,
}) => {
  const main = await openClassicSignedIn(context, host, box);
  await main
    .getByRole("complementary", { name: "Barra lateral" })
    .getByRole("button", { name: "Métricas" })
    .click();
  for (const name of ["CPU", "Memoria", "GPU", "VRAM"]) {
    await expect(main.getByRole("listitem", { name })).toBeVisible();
  }
  await expect(main.getByText("Host real · linux")).toBeVisible();
  await expect(main.getByText("Sistema saludable")).toBeVisible();
  await main.getByRole("button", { name: /Explorar Memoria/ }).click();
  await expect(main.getByRole("textbox", { name: "Mensaje" })).toHaveValue(
    "Muéstrame lo que tienes en memoria sobre mí",
  );
});
