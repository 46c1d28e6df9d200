// A business box as Ana first meets it: the set-up wizard from the kind of business to a linked
// number, with the business data written to the number once the box takes it; then "Mi Negocio"
// with its sections, the products learnt from the web site and a scene's phrases.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { detail } from "../../fakebox/server";
import { businessControls, seedBusinessDemo } from "../../fakebox/routes/business";
import { openStreams, whatsappControls } from "../../fakebox/routes/whatsapp";
import { expect, test } from "../fixtures";
import { openSignedIn } from "./openIntegrations";

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  Object.assign(whatsappControls(box), { eventGapMs: 300, autoLinkMs: 1_500 });
  box.state.useCase = "business";
  box.state.businessSetupComplete = false;
  box.state.workspace.persona_type = "business";
});

test.afterEach(async () => {
  await box.stop();
});

test("the set-up wizard links the business number and ends the set-up", async ({
  context,
  host,
}) => {
  test.setTimeout(60_000);
  // The number refuses its business data once, as a box busy starting the link would.
  let refusals = 1;
  box.route("PUT", "integrations/whatsapp/:id/config", (ctx) => {
    if (refusals-- > 0) return { status: 503, body: detail.text("Ocupado") };
    const n = whatsappControls(box).numbers.find((x) => x.id === ctx.params.id);
    if (n) n.config = { ...n.config, ...(ctx.body as Record<string, unknown>) };
    return { body: { ok: true } };
  });
  const main = await openSignedIn(context, host, box, "classic");
  const wizard = main.getByRole("region", { name: "Tu asistente en WhatsApp" });
  await wizard.getByRole("button", { name: "Comenzar" }).click();
  await wizard.getByRole("button", { name: /Restaurante/ }).click();
  const name = wizard.getByLabel("Nombre del negocio");
  await expect(name).toHaveAttribute("placeholder", "La Fonda de Rosa");
  await expect(wizard.getByRole("button", { name: "Continuar" })).toBeDisabled();
  await name.fill("Fonda Rosa");
  await expect(
    wizard.getByText(
      "Soy el asistente de Fonda Rosa; solo puedo ayudarte con el menú y reservaciones.",
    ),
  ).toBeVisible();
  await name.press("Enter");
  await wizard.getByLabel("Domingo", { exact: true }).check();
  await wizard.getByLabel("Sábado", { exact: true }).uncheck();
  await wizard.getByRole("button", { name: "Continuar" }).click();
  await wizard.getByRole("button", { name: "Quitar pedidos" }).click();
  await wizard.getByRole("button", { name: "Continuar" }).click();
  const connect = wizard.getByRole("button", { name: "Conectar WhatsApp" });
  await wizard.getByLabel(/Entiendo que en modo Alpha/).check();
  await expect(connect).toBeDisabled();
  await wizard.getByLabel(/Acepto vincular un número del negocio/).check();
  await connect.click();
  await expect(wizard.getByRole("img", { name: "Código QR" })).toBeVisible();
  await expect(wizard.getByRole("heading", { name: "¡Vinculado!" })).toBeVisible();
  await expect(wizard.getByText("Fonda Rosa ya responde por WhatsApp.")).toBeVisible();
  expect(box.requests("POST", "integrations/whatsapp/baileys")).toHaveLength(1);
  await expect(
    wizard.getByText("No pude guardar los datos del negocio en este número"),
  ).toBeVisible();
  await wizard.getByRole("button", { name: "Reintentar" }).click();
  await expect(
    wizard.getByText("No pude guardar los datos del negocio en este número"),
  ).toBeHidden();
  const [number] = whatsappControls(box).numbers;
  expect(number?.config).toMatchObject({
    business_name: "Fonda Rosa",
    scoped_topics: ["menú", "reservaciones", "horarios", "ubicación"].map((n) => ({ name: n })),
    business_hours_json: {
      schedule: { sat: ["closed"], sun: ["09:00-18:00"], mon: ["09:00-18:00"] },
    },
  });
  await wizard.getByLabel("Teléfono para la prueba").fill("+52 55 1234 5678");
  await wizard.getByRole("button", { name: "Enviar mensaje de prueba" }).click();
  await expect(wizard.getByText("Enviado")).toBeVisible();
  expect(number?.tests).toEqual(["525512345678"]);
  await wizard.getByRole("button", { name: "Finalizar" }).click();
  await expect(wizard).toBeHidden();
  expect(box.state.businessSetupComplete).toBe(true);
  expect(openStreams(box)).toBe(0);
});

test("Mi Negocio saves hours and services, learns products from the site and edits a scene", async ({
  context,
  host,
}) => {
  test.setTimeout(60_000);
  box.state.businessSetupComplete = true;
  seedBusinessDemo(box);
  businessControls(box).pendingChecks = 1;
  const main = await openSignedIn(context, host, box, "classic");
  await main
    .getByRole("complementary", { name: "Barra lateral" })
    .getByRole("button", { name: /^Mi Negocio/ })
    .click();
  await expect(main.getByLabel("Nombre del negocio")).toHaveValue("La Fonda de Rosa");
  await expect(main.getByLabel("Tipo de negocio")).toHaveValue("restaurante");

  const hours = main.getByRole("region", { name: "Horarios de Atencion" });
  await hours.getByRole("button", { name: /Horarios de Atencion/ }).click();
  await hours.getByRole("button", { name: "Agregar horario" }).click();
  await hours.getByLabel("Dias").nth(1).fill("Domingo");
  await hours.getByRole("button", { name: "Guardar" }).click();
  await expect(hours.getByRole("button", { name: "Guardado" })).toBeVisible();
  expect(box.requests("PATCH", "business/config").at(-1)?.body).toEqual({
    hours: {
      schedule: [
        { days: "Lunes a sábado", open: "09:00", close: "18:00" },
        { days: "Domingo", open: "09:00", close: "18:00" },
      ],
      notes: "",
      timezone: "",
    },
  });

  const services = main.getByRole("region", { name: "Servicios y Productos" });
  await expect(services.getByText("1 servicio", { exact: true })).toBeVisible();
  await services.getByRole("button", { name: /Servicios y Productos/ }).click();
  await services.getByRole("button", { name: "Agregar servicio" }).click();
  await services.getByRole("button", { name: "Agregar servicio" }).click();
  await services.getByLabel("Nombre").nth(1).fill("Pozole");
  await services.getByLabel("Precio").nth(1).fill("110");
  await services.getByRole("button", { name: "Guardar" }).click();
  await expect(services.getByText("2 servicios", { exact: true })).toBeVisible();
  expect(businessControls(box).config.services).toEqual([
    { name: "Comida corrida", description: "Sopa, guisado y agua", price: "120", category: "" },
    { name: "Pozole", description: "", price: "110", category: "" },
  ]);

  const contact = main.getByRole("region", { name: "Contacto y Ubicacion" });
  await contact.getByRole("button", { name: /Contacto y Ubicacion/ }).click();
  await contact.getByLabel("Sitio web").fill("https://fondarosa.mx");
  await contact.getByRole("button", { name: "Aprender de mi sitio" }).click();
  await expect(
    contact.getByText("Encontré 2 producto(s) nuevo(s) en tu sitio.", { exact: false }),
    // The box is asked every few seconds, and answers "pending" once first.
  ).toBeVisible({ timeout: 20_000 });
  await contact.getByRole("button", { name: "Descartar" }).first().click();
  await contact.getByRole("button", { name: "Agregar 1 a mis servicios" }).click();
  await expect(contact.getByText("Agregué 1 producto(s) a tus servicios.")).toBeVisible();
  await expect(services.getByText("3 servicios", { exact: true })).toBeVisible();
  await expect(contact.getByRole("button", { name: "Re-sincronizar" })).toBeVisible();

  const scenes = main.getByRole("region", { name: "Escenas inteligentes" });
  await scenes.getByRole("button", { name: /Escenas inteligentes/ }).click();
  const scene = scenes.getByRole("listitem", { name: "Cierre del día" });
  await expect(scene.getByText("brillo 20% · off")).toBeVisible();
  await scene.getByRole("switch", { name: "Activar Cierre del día" }).click();
  await expect(scene.getByRole("switch", { name: "Activar Cierre del día" })).toHaveAttribute(
    "aria-checked",
    "false",
  );
  await scene.getByRole("button", { name: "Frases" }).click();
  await scene.getByLabel("Nueva frase").fill("  nos vamos  ");
  await scene.getByLabel("Nueva frase").press("Enter");
  await expect(scene.getByRole("button", { name: "Quitar «nos vamos»" })).toBeVisible();
  expect(businessControls(box).scenes[0]).toMatchObject({
    is_active: false,
    trigger_phrases: ["ya cerramos", "nos vamos"],
  });
});
