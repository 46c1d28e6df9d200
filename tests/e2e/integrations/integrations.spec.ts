// The integrations pages as Ana tries them, in both designs: a bot and the account linked by code,
// Gmail through the broker with the consent in the system browser, the MQTT settings without
// wiping the stored password, a vault key shown only masked; in v3, Telegram linked by message and
// each tab's summary.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { integrationsControls } from "../../fakebox/routes/integrations";
import { expect, test } from "../fixtures";
import { openIntegrations } from "./openIntegrations";
import { acceptAsks } from "../asks";

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

const TOKEN = "123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsawq";

test("classic: a bot, the account by code, Gmail, MQTT and the vault", async ({
  context,
  host,
}) => {
  test.setTimeout(90_000);
  host.reply("desktop_open_external", null);
  const main = await openIntegrations(context, host, box, "classic");
  await acceptAsks(main);
  const services = main.getByRole("navigation", { name: "Servicios" });
  await expect(
    main.getByRole("button", { name: /^Telegram\s*Configurar/ }).getByText("Configurar"),
  ).toBeVisible();

  await services.getByRole("button", { name: /^Telegram/ }).click();
  await main.getByRole("button", { name: "Añadir mi primer bot" }).click();
  await main.getByLabel(/^Nombre del bot/).fill("Casa");
  await main.getByPlaceholder(/^123456789:/).fill(TOKEN);
  await expect(main.getByText("Formato correcto — listo para verificar")).toBeVisible();
  await main.getByRole("button", { name: "Verificar y guardar" }).click();
  await expect(main.getByText("@casa_bot", { exact: true })).toBeVisible();
  await main.getByRole("button", { name: "Generar código de conexión" }).click();
  const command = main.locator("code", { hasText: /^\/vincular \d+$/ });
  await expect(command).toBeVisible();
  await main.getByRole("button", { name: "Copiar" }).click();
  await expect(main.getByRole("button", { name: "Copiado" })).toBeVisible();
  expect(host.clipboard).toBe(await command.textContent());
  await expect(main.getByText("Cuenta conectada")).toBeVisible({ timeout: 20_000 });
  expect(box.requests("POST", "auth/telegram/verify")).toHaveLength(3);

  await services.getByRole("button", { name: /^Gmail/ }).click();
  await main.getByRole("button", { name: "Continuar con Google" }).click();
  await expect(main.getByText(/Esperando tu autorización en Google/)).toBeVisible();
  await expect(main.getByText("ana@example.com")).toBeVisible({ timeout: 20_000 });
  const opened = host.callsTo("desktop_open_external").map((c) => new URL(String(c.args.url)));
  expect(opened.map((url) => [url.protocol, url.hostname.endsWith(".invalid")])).toEqual([
    ["https:", true],
  ]);

  integrationsControls(box).of("p-ana").mqtt = {
    broker: "mqtt.local",
    port: 1883,
    username: "casa",
    password: "guardada",
  };
  await services.getByRole("button", { name: /^Domótica/ }).click();
  await expect(main.getByLabel(/Dirección del Broker/)).toHaveValue("mqtt.local");
  await main.getByLabel(/^Puerto/).fill("8883");
  await main.getByRole("button", { name: "Guardar y conectar" }).click();
  await expect(main.getByText("Configuración MQTT guardada")).toBeVisible();
  expect(integrationsControls(box).of("p-ana").mqtt).toMatchObject({
    port: 8883,
    password: "guardada",
  });

  await services.getByRole("button", { name: /^Claves API/ }).click();
  await main.getByRole("button", { name: "Nueva clave" }).click();
  await main.getByRole("button", { name: "OpenAI" }).click();
  await expect(main.getByLabel(/Nombre de la variable/)).toHaveValue("OPENAI_API_KEY");
  const secret = "sk-proj-demo-secreto-0042";
  await main.getByPlaceholder("sk-...").fill(secret);
  await main.getByRole("button", { name: "Cifrar y guardar" }).click();
  await expect(main.getByText("Clave guardada y cifrada")).toBeVisible();
  await expect(main.getByText("OPENAI_API_KEY", { exact: true })).toBeVisible();
  expect(await main.content()).not.toContain(secret);
});

test("v3: each tab's summary and Telegram linked by message", async ({ context, host }) => {
  test.setTimeout(60_000);
  integrationsControls(box).seedGmail("p-ana", { status: "expired" });
  const main = await openIntegrations(context, host, box, "v3");
  const tab = (name: string) => main.getByRole("tab", { name: new RegExp(`^${name}`) });
  // Gmail asks for attention, so the page moves there once by itself.
  await expect(tab("Gmail")).toHaveAttribute("aria-selected", "true");
  await expect(tab("Gmail")).toContainText("ana@example.com · vuelve a entrar");
  await expect(tab("Telegram")).toContainText("Sin vincular");
  await expect(tab("API de Velmora")).toBeVisible();

  await tab("Gmail").press("ArrowDown");
  await expect(tab("Telegram")).toHaveAttribute("aria-selected", "true");
  await main.getByRole("button", { name: "Conectar Telegram" }).click();
  await expect(main.getByText(/^\/vincular \d+$/)).toBeVisible();
  await expect(main.getByText("Esperando tu mensaje…")).toBeVisible();
  await expect(main.getByText("Listo: Telegram quedó vinculado")).toBeVisible({ timeout: 20_000 });
  await expect(tab("Telegram")).toContainText("Vinculado");
  await main.getByRole("button", { name: "Desvincular" }).click();
  await expect(main.getByRole("button", { name: "Mejor no" })).toBeFocused();
  await main.keyboard.press("Escape");
  await expect(main.getByRole("alertdialog")).toHaveCount(0);
});
