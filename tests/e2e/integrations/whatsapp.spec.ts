// WhatsApp as Ana tries it: a number linked by pairing code in the classic dialog with one stream
// open and none once it closed; in v3 a number linked by QR and the missed messages answered,
// ignored and brought back.
import { startFakeBox, type FakeBox } from "../../fakebox";
import {
  openStreams,
  seedNumber,
  seedSignal,
  whatsappControls,
} from "../../fakebox/routes/whatsapp";
import { expect, test } from "../fixtures";
import { openIntegrations } from "./openIntegrations";
import { answerAsk } from "../asks";

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  Object.assign(whatsappControls(box), { eventGapMs: 300, autoLinkMs: 1_500 });
});

test.afterEach(async () => {
  await box.stop();
});

test("classic: a pending number linked by pairing code, the stream closed with the dialog", async ({
  context,
  host,
}) => {
  test.setTimeout(60_000);
  const pending = seedNumber(box, { name: "Tienda", account_kind: "business" });
  const main = await openIntegrations(context, host, box, "classic");
  await main
    .getByRole("navigation", { name: "Servicios" })
    .getByRole("button", { name: /^WhatsApp/ })
    .click();
  const card = main.getByRole("region", { name: "Tienda" });
  await expect(card.getByText("Esperando QR")).toBeVisible();
  await card.getByRole("button", { name: "Vincular" }).click();
  const dialog = main.getByRole("dialog", { name: "Vincular WhatsApp" });
  await dialog.getByLabel("Escribe el número del negocio (con país y lada):").fill("55 123");
  await dialog.getByRole("button", { name: "Obtener" }).click();
  await expect(
    dialog.getByText("Número inválido. Incluye país y lada (ej. 5215555555555)."),
  ).toBeVisible();
  await expect.poll(() => openStreams(box)).toBe(1);
  await dialog
    .getByLabel("Escribe el número del negocio (con país y lada):")
    .fill("+52 (155) 1234-5678");
  await dialog.getByRole("button", { name: "Obtener" }).click();
  await expect(dialog.getByLabel("Código de vinculación")).toHaveText("VLM4-5678");
  expect(
    box.requests("POST", `integrations/whatsapp/${pending.id}/pairing-code`).at(-1)?.body,
  ).toEqual({
    phone: "5215512345678",
  });
  await expect(dialog.getByText("¡Vinculado!")).toBeVisible();
  await expect(card.getByText("Conectado")).toBeVisible();
  await dialog.getByRole("button", { name: "Cerrar" }).click();
  await expect.poll(() => openStreams(box)).toBe(0);
  expect(whatsappControls(box).maxOpenStreams).toBe(1);
});

test("classic: choosing Autónomo asks first, and declining sends nothing", async ({
  context,
  host,
}) => {
  seedNumber(box, { name: "Tienda", status: "connected", autonomy_max: 4, autonomy_level: 2 });
  const main = await openIntegrations(context, host, box, "classic");
  await main
    .getByRole("navigation", { name: "Servicios" })
    .getByRole("button", { name: /^WhatsApp/ })
    .click();
  const card = main.getByRole("region", { name: "Tienda" });
  await card.getByRole("button", { name: "Autónomo" }).click();
  expect(await answerAsk(main, "Cancelar")).toContain(
    '"Tienda" va a responder mensajes por su cuenta.',
  );
  await expect(card.getByRole("button", { name: "Borrador" })).toHaveAttribute(
    "aria-pressed",
    "true",
  );
  expect(box.log.filter((r) => r.method === "PUT" && r.path.endsWith("/config"))).toHaveLength(0);
});

test("v3: a number linked by QR, then a missed message answered and another ignored and undone", async ({
  context,
  host,
}) => {
  test.setTimeout(60_000);
  seedSignal(box, { kind: "question", who: "Mamá", summary: "¿Vienes el domingo a comer?" });
  seedSignal(box, { kind: "payment", who: "Luis", summary: "Te pide los $500 del gas" });
  const main = await openIntegrations(context, host, box, "v3");
  const panel = main.getByRole("tabpanel", { name: "WhatsApp" });
  await panel.getByRole("button", { name: "Conectar WhatsApp" }).click();
  await panel.getByRole("textbox", { name: "Cómo le digo" }).fill("Casa");
  await expect(panel.getByRole("button", { name: "Siguiente" })).toBeDisabled();
  await panel.getByRole("checkbox").check();
  await panel.getByRole("button", { name: "Siguiente" }).click();
  await expect(panel.getByRole("img", { name: "Código QR" })).toBeVisible();
  await expect(main.getByText("Listo: ya leo ese número")).toBeVisible({ timeout: 15_000 });
  await expect(panel.getByRole("option", { name: /Casa/ })).toHaveAttribute(
    "aria-selected",
    "true",
  );
  await expect.poll(() => openStreams(box)).toBe(0);
  expect(box.requests("POST", "integrations/whatsapp/baileys")[0]?.body).toMatchObject({
    name: "Casa",
    account_kind: "personal",
  });

  const counted: string[] = [];
  await main.exposeFunction("countsSeen", () => counted.push("v3:conteos"));
  await main.evaluate(() =>
    window.addEventListener(
      "v3:conteos",
      () => void (window as unknown as { countsSeen(): void }).countsSeen(),
    ),
  );
  await main
    .getByRole("navigation", { name: "Navegación" })
    .getByRole("button", { name: /^Lo que te perdiste/ })
    .click();
  const mom = main.getByRole("region", { name: "Mamá" });
  await mom.getByRole("button", { name: "Responder" }).click();
  await expect(mom.getByRole("textbox", { name: "Borrador" })).toHaveValue(/Hola Mamá/);
  await mom.getByRole("button", { name: "Enviar por WhatsApp" }).click();
  await expect(mom.getByText("Le respondiste a Mamá · ahora")).toBeVisible();
  const luis = main.getByRole("region", { name: "Luis" });
  await luis.getByRole("button", { name: "Ignorar" }).click();
  await expect(main.getByText("Ignoré lo de Luis")).toBeVisible();
  await expect(luis).toHaveCount(0);
  await main.getByRole("button", { name: "Deshacer" }).click();
  await expect(main.getByText("Listo, lo regresé como estaba")).toBeVisible();
  await expect(luis.getByText("Te pide los $500 del gas")).toBeVisible();
  await expect.poll(() => counted.length).toBeGreaterThanOrEqual(3);
});
