// The first run's home path in Chromium, the whole ritual inside the fake host: IDENTITY reads the
// inbox after the consent opened in the system browser, the IOT step sets up the smart home under
// the same onboarding session, and the registration carries that session and the reviewed facts.
import { learningControls } from "../../fakebox/routes/onboardingLearning";
import { onboardingControls } from "../../fakebox/routes/onboarding";
import { smartHomeControls } from "../../fakebox/routes/smartHome";
import type { FakeBox } from "../../fakebox";
import { expect, test } from "../fixtures";
import { freshBox, openRitual, PASSWORD, reach, reachSwipe } from "./ritual";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await freshBox(baseURL);
});

test.afterEach(async () => {
  await box.stop();
});

test("the home path learns from the mail, sets up the smart home and registers with one session", async ({
  context,
  host,
}) => {
  test.setTimeout(150_000);
  host.reply("desktop_open_external", null);
  const main = await openRitual(context, host, box);
  const next = (step: string) =>
    main
      .getByRole("region", { name: `Paso ${step}` })
      .getByRole("button", { name: "Continuar", exact: true })
      .click();

  await (await reach(main, "USE_CASE")).getByText("Hogar", { exact: true }).click();
  await (await reach(main, "OWNER")).getByLabel("Tu nombre").fill("Marta");
  await next("OWNER");
  await (await reach(main, "GENDER")).getByText("En femenino").click();
  await (await reach(main, "HOME_NAME")).getByLabel("Nombre del hogar").fill("Casa Luna");
  await next("HOME_NAME");

  const identity = await reach(main, "IDENTITY");
  await identity.getByRole("button", { name: "Conectar Gmail" }).click();
  await expect(identity.getByText("6 correos leídos")).toBeVisible({ timeout: 20_000 });
  await expect(identity.getByText(/^Listo. Ya te estoy conociendo —/)).toBeVisible({
    timeout: 10_000,
  });
  await next("IDENTITY");
  const [session] = learningControls(box).identity;
  expect(host.callsTo("desktop_open_external").map((c) => c.args)).toEqual([
    { url: `https://accounts.example.test/o/oauth2/auth?state=${session?.id}` },
  ]);

  for (const step of ["VOICE", "THEME"]) {
    await reach(main, step);
    await next(step);
  }
  await (await reach(main, "AGENT_NAME")).getByLabel("Nombre del asistente").fill("Nova");
  await next("AGENT_NAME");
  await reach(main, "PERSONALITY");
  await next("PERSONALITY");

  const iot = await reach(main, "IOT");
  await iot.getByRole("button", { name: "Buscar dispositivos" }).click();
  await iot.getByRole("button", { name: "Continuar" }).click();
  const found = iot.getByRole("heading", { name: /^\d+ dispositivos encontrados$/ });
  await expect(found).toBeVisible({ timeout: 20_000 });
  const total = Number(/\d+/.exec(String(await found.textContent()))?.[0]);
  await iot.getByRole("button", { name: "Nombrar dispositivos" }).click();
  // The first device goes to the living room; the others are left for later.
  await expect(iot.getByText(`Dispositivo 1 de ${total}`)).toBeVisible();
  await iot.getByRole("button", { name: "Sala", exact: true }).click();
  await iot.getByRole("button", { name: "Siguiente" }).click();
  for (let at = 2; at <= total; at += 1) {
    await expect(iot.getByText(`Dispositivo ${at} de ${total}`)).toBeVisible();
    await iot.getByRole("button", { name: "Saltar" }).click();
  }
  await expect(iot.getByRole("heading", { name: "Tu hogar está listo" })).toBeVisible();
  await iot.getByRole("button", { name: "Continuar" }).click();

  const password = await reach(main, "PASSWORD");
  await password.getByLabel("Clave", { exact: true }).fill(PASSWORD);
  await password.getByLabel("Repite la clave").fill(PASSWORD);
  await next("PASSWORD");

  // The review: the first fact dropped, the second corrected.
  const swipe = await reachSwipe(main);
  await expect(
    main.getByText("Todo listo, Marta. Tu hogar inteligente está configurado."),
  ).toBeVisible();
  await expect(main.getByText("Esto descubrí de ti · toca para editar")).toBeVisible();
  await main.getByRole("button", { name: "Quitar este recuerdo" }).first().click();
  await main.getByLabel("Editar recuerdo").fill("Su banco es BBVA");
  await swipe.focus();
  await main.keyboard.press("Enter");
  await expect(main.getByRole("main", { name: "Primer arranque" })).toBeHidden({ timeout: 20_000 });
  // The smart home was set up in the ritual: the app does not offer its set-up again.
  await expect(main.getByText("Bienvenido, Marta")).toBeVisible({ timeout: 15_000 });
  await expect(main.getByRole("region", { name: "Configura tu hogar" })).toHaveCount(0);

  // One onboarding session for the mail and the smart home, carried by the registration.
  expect(learningControls(box).identity).toHaveLength(1);
  expect(session?.curated).toEqual([{ text: "Su banco es BBVA", category: "finanzas" }]);
  expect(onboardingControls(box).registrations[0]).toMatchObject({
    use_case: "home",
    workspace_name: "Casa Luna",
    onboarding_session_id: session?.id,
  });
  const home = smartHomeControls(box);
  expect(home.whisperModels).toEqual([{ door: "onboarding", model: "medium" }]);
  expect(home.iotDone).toBe(1);
  const assigned = box.log.filter((e) => e.method === "PUT" && e.path.endsWith("/assign"));
  expect(assigned.map((e) => e.path)).toEqual([
    expect.stringMatching(
      new RegExp(`^/api/v1/onboarding/iot/session/${session?.id}/devices/[^/]+/assign$`),
    ),
  ]);
  expect(box.requests("POST", "iot/setup/complete")).toHaveLength(0);
  // The step's lines went through the ritual's voice.
  const spoken = onboardingControls(box).speech.map((s) => s.text);
  expect(spoken).toContain("Dame un momento… estoy leyendo tu correo.");
  expect(spoken).toContain("Ahora configuremos tu hogar inteligente. Unos pasos rápidos.");
  expect(box.printedLog()).not.toContain(String(session?.id));
});
