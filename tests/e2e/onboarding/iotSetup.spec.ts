// The smart-home set-up after sign-in on a home box whose set-up is pending: the speech model, the
// bridge started for the user, two devices found and named, and the shell once it is done.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { seedHomeSetup, smartHomeControls } from "../../fakebox/routes/smartHome";
import { expect, test } from "../fixtures";
import { openSignedIn } from "../integrations/openIntegrations";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  seedHomeSetup(box);
  smartHomeControls(box).pairGapMs = 400;
});

test.afterEach(async () => {
  await box.stop();
});

test("finds, names and assigns the devices, then opens the shell", async ({ context, host }) => {
  test.setTimeout(60_000);
  const main = await openSignedIn(context, host, box, "classic");
  const wizard = main.getByRole("region", { name: "Configura tu hogar" });
  await wizard.getByRole("button", { name: "Buscar dispositivos" }).click();
  await expect(wizard.getByRole("heading", { name: "Precisión de voz" })).toBeVisible();
  await expect(wizard.getByRole("radio", { name: /Alta precisión/ })).toHaveAttribute(
    "aria-checked",
    "true",
  );
  await expect(wizard.getByText("Sugerido")).toBeVisible();
  await wizard.getByRole("button", { name: "Continuar" }).click();
  await expect(wizard.getByRole("heading", { name: "Activando tu central" })).toBeVisible();
  await expect(wizard.getByRole("heading", { name: "2 dispositivos encontrados" })).toBeVisible({
    timeout: 20_000,
  });
  await wizard.getByRole("button", { name: "+ 60 s" }).click();
  await wizard.getByRole("button", { name: "Nombrar dispositivos" }).click();

  await expect(wizard.getByText("Dispositivo 1 de 2")).toBeVisible();
  const name = wizard.getByLabel("Nombre", { exact: true });
  await expect(name).toHaveValue("0x00158d0001a2b3c4");
  await expect(wizard.getByRole("button", { name: "Siguiente" })).toBeDisabled();
  await name.fill(" Foco de la sala ");
  await wizard.getByRole("button", { name: "Sala", exact: true }).click();
  await wizard.getByRole("button", { name: "Siguiente" }).click();

  await expect(wizard.getByText("Dispositivo 2 de 2")).toBeVisible();
  await wizard.getByLabel("Nombre", { exact: true }).fill("Enchufe");
  await wizard.getByRole("button", { name: "Otra" }).click();
  await wizard.getByLabel("Nombre de la habitación").fill("Cochera");
  await expect(wizard.getByRole("button", { name: /Interruptor/ })).toHaveAttribute(
    "aria-pressed",
    "true",
  );
  await wizard.getByRole("button", { name: "Finalizar" }).click();

  await expect(wizard.getByRole("heading", { name: "Tu hogar está listo" })).toBeVisible();
  await expect(wizard.getByText("2 dispositivos listos para controlar con tu voz.")).toBeVisible();
  await wizard.getByRole("button", { name: "Continuar" }).click();
  await expect(main.getByRole("complementary", { name: "Barra lateral" })).toBeVisible();

  const home = smartHomeControls(box);
  expect(home.whisperModels).toEqual([{ door: "settings", model: "medium" }]);
  expect(box.state.iotSetupComplete).toBe(true);
  expect(box.requests("PUT", "iot/devices/0x00158d0001a2b3c4/assign")[0]?.body).toEqual({
    name: "Foco de la sala",
    room: "Sala",
    icon: "💡",
    type: "light",
  });
  expect(home.permitJoins.filter((p) => p.enabled).map((p) => p.duration)).toEqual([
    120,
    expect.any(Number),
  ]);
  expect(home.permitJoins.at(-1)).toMatchObject({ enabled: false });
  // The wizard's socket is closed with it.
  await expect.poll(() => box.iotSockets().filter((s) => s.open).length).toBe(0);
});

test("skipping from the intro still ends the set-up", async ({ context, host }) => {
  const main = await openSignedIn(context, host, box, "classic");
  const wizard = main.getByRole("region", { name: "Configura tu hogar" });
  await wizard.getByRole("button", { name: "Ahora no" }).click();
  await expect(main.getByRole("complementary", { name: "Barra lateral" })).toBeVisible();
  expect(box.requests("POST", "iot/setup/complete")).toHaveLength(1);
});
