// The first run in Chromium against a fake box that is not set up: the personal walk into the
// signed-in app, the registration's failures, the speech's fallbacks and the swipe's threshold.
import { onboardingControls } from "../../fakebox/routes/onboarding";
import type { FakeBox } from "../../fakebox";
import { decodePng } from "../../real/screens";
import { expect, test } from "../fixtures";
import {
  answerPersonal,
  freshBox,
  notNow,
  openRitual,
  PASSWORD,
  reach,
  reachSwipe,
  telemetryText,
} from "./ritual";

let box: FakeBox;

// The first run's own background, #050608.
const DARK = [5, 6, 8];

test.beforeEach(async ({ baseURL }) => {
  test.setTimeout(120_000);
  box = await freshBox(baseURL);
});

test.afterEach(async () => {
  await box.stop();
});

test("the personal walk: every step, the swipe by Enter, the signed-in app and the local records", async ({
  context,
  host,
}) => {
  const main = await openRitual(context, host, box);
  await answerPersonal(main);
  const swipe = await reachSwipe(main);
  await expect(main.getByText("VELMORA 1 DESPERTÓ")).toBeVisible();
  await expect(main.getByText("Nova · Personal")).toBeVisible();
  await expect(main.getByText(/paquetes enviados a la nube · esta sesión/)).toBeVisible();
  await swipe.focus();
  await main.keyboard.press("Enter");
  await expect(main.getByRole("main", { name: "Primer arranque" })).toBeHidden({ timeout: 20_000 });

  const [body] = onboardingControls(box).registrations;
  expect(body).toMatchObject({
    owner_name: "marta",
    owner_gender: "f",
    password: PASSWORD,
    agent_name: "nova",
    use_case: "personal",
    voice_id: "em_santa",
    tts_engine: "kokoro",
  });
  expect(box.requests("POST", "auth/register")).toHaveLength(1);
  // The landing reads the welcome's name once and removes it: its welcome is the proof.
  await expect(main.getByText("Bienvenido, Marta")).toBeVisible({ timeout: 15_000 });
  const records = await main.evaluate(() => ({
    certificate: window.localStorage.getItem("birth_certificate.v1"),
    theme: window.localStorage.getItem("la_theme"),
  }));
  expect(records.theme).toBe("ocean");
  expect(JSON.parse(String(records.certificate))).toMatchObject({
    ownerName: "marta",
    agentName: "nova",
    useCase: "personal",
    themeId: "ocean",
    shortCode: expect.stringMatching(/^V1-[0-9A-F]{4}-\d{4}$/),
  });
  // What the user typed as a password is nowhere in the page's own records.
  const telemetry = await telemetryText(main);
  expect(telemetry).toContain("ritual_complete");
  expect(telemetry).not.toContain(PASSWORD);
  const storage = await main.evaluate(() =>
    JSON.stringify({ ...window.localStorage, ...window.sessionStorage }),
  );
  expect(storage).not.toContain(PASSWORD);
  // The ritual's speech came from the preview before any account existed.
  expect(onboardingControls(box).speech.some((s) => s.route === "preview")).toBe(true);
});

test("a registration the box stored before answering 500 reloads the page with the welcome noted", async ({
  context,
  host,
}) => {
  box.state.onboardingUseCaseMode = "personal";
  onboardingControls(box).registerMode = "stores-then-500";
  const main = await openRitual(context, host, box);
  await answerPersonal(main, false);
  const swipe = await reachSwipe(main);
  await swipe.focus();
  await main.keyboard.press("Enter");
  await expect(main.getByRole("main", { name: "Primer arranque" })).toBeHidden({ timeout: 20_000 });
  expect(box.state.initialized).toBe(true);
  expect(await main.evaluate(() => window.sessionStorage.getItem("onb_awakened"))).toBe("Marta");
});

test("a registration that fails while the box stays unset shows the error, and a retry registers", async ({
  context,
  host,
}) => {
  box.state.onboardingUseCaseMode = "personal";
  box.script("POST", "auth/register", {
    status: 503,
    body: { detail: "La caja está ocupada" },
  });
  const main = await openRitual(context, host, box);
  await answerPersonal(main, false);
  const swipe = await reachSwipe(main);
  await swipe.focus();
  await main.keyboard.press("Enter");
  const error = main.getByRole("alert");
  await expect(error.getByText("No se pudo completar")).toBeVisible({ timeout: 20_000 });
  await expect(error.getByText("La caja está ocupada")).toBeVisible();
  expect(await telemetryText(main)).toContain("ritual_error");
  await error.getByRole("button", { name: "Reintentar" }).click();
  const again = main.getByRole("button", { name: "Desliza para despertar" });
  await again.focus();
  await main.keyboard.press("Enter");
  await expect(main.getByRole("main", { name: "Primer arranque" })).toBeHidden({ timeout: 20_000 });
  expect(box.requests("POST", "auth/register")).toHaveLength(2);
});

test("speech falls back to the box's Kokoro server when the preview fails, and to captions when both give too little", async ({
  context,
  host,
}) => {
  box.state.onboardingUseCaseMode = "personal";
  const controls = onboardingControls(box);
  controls.previewMode = "fail";
  const main = await openRitual(context, host, box, { reducedMotion: false });
  await expect.poll(() => controls.speech.map((s) => s.route)).toContain("kokoro");
  expect(controls.speech[0].route).toBe("preview");
  expect(controls.speech[0].text).toMatch(/Soy Velmora uno/);
  await reach(main, "OWNER");

  controls.kokoroMode = "tiny";
  controls.previewMode = "tiny";
  const owner = await reach(main, "OWNER");
  await owner.getByLabel("Tu nombre").fill("Ana");
  // A line that cannot play shows as captions until its form comes, which can be a moment only:
  // the page itself notes whether they were ever there.
  await main.evaluate(() => {
    const seen = () =>
      !!document.querySelector('[role="status"][aria-label="Subtítulos"]') &&
      document.documentElement.setAttribute("data-captions-seen", "");
    new MutationObserver(seen).observe(document.body, { subtree: true, childList: true });
  });
  await owner.getByRole("button", { name: "Continuar" }).click();
  // The next line cannot play: it shows as captions and the ritual does not stall.
  await reach(main, "GENDER");
  await expect(main.locator("html")).toHaveAttribute("data-captions-seen", "");
  await expect.poll(() => telemetryText(main)).toContain("tts_fallback");
});

test("the swipe slides back from 79 % of its travel and confirms once from 80 %", async ({
  context,
  host,
}) => {
  box.state.onboardingUseCaseMode = "personal";
  box.script("POST", "auth/register", { delayMs: 1500, passthrough: true });
  const main = await openRitual(context, host, box);
  await answerPersonal(main, false);
  const swipe = await reachSwipe(main);
  const knob = main.getByTestId("awaken-knob");
  const track = await swipe.boundingBox();
  const start = await knob.boundingBox();
  if (!track || !start) throw new Error("the swipe has no box");
  const travel = track.width - 60;
  // Pointer positions are whole pixels: just short of 80 % and just at it.
  const drag = async (pixels: number) => {
    const x = Math.round(start.x + start.width / 2);
    const y = Math.round(start.y + start.height / 2);
    await main.mouse.move(x, y);
    await main.mouse.down();
    await main.mouse.move(x + pixels, y, { steps: 8 });
    await main.mouse.up();
  };
  await drag(Math.floor(travel * 0.79));
  await expect(swipe).toHaveAttribute("data-progress", "0.00");
  // The knob slides back to its start before it can be taken again.
  await expect.poll(async () => (await knob.boundingBox())?.x).toBeCloseTo(start.x, 0);
  expect(box.requests("POST", "auth/register")).toHaveLength(0);
  await drag(Math.ceil(travel * 0.8));
  await expect(swipe).toHaveAttribute("data-progress", "1.00");
  await main.keyboard.press("Enter");
  await expect(main.getByRole("main", { name: "Primer arranque" })).toBeHidden({ timeout: 20_000 });
  expect(box.requests("POST", "auth/register")).toHaveLength(1);
});

test("choosing 'Empresarial' asks for the business and registers a business box", async ({
  context,
  host,
}) => {
  const main = await openRitual(context, host, box);
  await (await reach(main, "USE_CASE")).getByText("Empresarial").click();
  const name = await reach(main, "BIZ_NAME");
  await name.getByLabel("Nombre del negocio").fill("Hotel Luna");
  await name.getByRole("button", { name: "Continuar" }).click();
  await (await reach(main, "BIZ_TYPE")).getByText("Hospedaje").click();
  const about = await reach(main, "BIZ_DESC");
  await expect(about.getByRole("heading", { name: "Sobre Hotel Luna" })).toBeVisible();
  await about.getByRole("button", { name: "Omitir por ahora" }).click();
  await notNow(main, "BIZ_WEBSITE");
  await (await reach(main, "VOICE")).getByRole("button", { name: "Continuar" }).click();
  await (await reach(main, "THEME")).getByRole("button", { name: "Continuar" }).click();
  const agent = await reach(main, "AGENT_NAME");
  await expect(
    agent.getByText("Tus clientes hablarán con este asistente en Hotel Luna"),
  ).toBeVisible();
  await agent.getByLabel("Nombre del asistente").fill("Iris");
  await agent.getByRole("button", { name: "Continuar" }).click();
  await (await reach(main, "PERSONALITY")).getByRole("button", { name: "Continuar" }).click();
  const place = await reach(main, "BIZ_LOCATION");
  await place.getByLabel("Dirección").fill("  Av. Principal 123 ");
  await place.getByRole("button", { name: "Continuar" }).click();
  const password = await reach(main, "PASSWORD");
  await expect(password.getByRole("heading", { name: "Clave de administrador" })).toBeVisible();
  await password.getByLabel("Clave", { exact: true }).fill(PASSWORD);
  await password.getByLabel("Repite la clave").fill(PASSWORD);
  await password.getByRole("button", { name: "Continuar" }).click();
  const swipe = await reachSwipe(main);
  await expect(main.getByText("Iris · Empresarial")).toBeVisible();
  await swipe.focus();
  await main.keyboard.press(" ");
  await expect(main.getByRole("main", { name: "Primer arranque" })).toBeHidden({ timeout: 20_000 });
  expect(onboardingControls(box).registrations[0]).toMatchObject({
    owner_name: "Hotel Luna",
    owner_gender: "n",
    use_case: "business",
    business_type: "hotel",
    workspace_name: "Hotel Luna",
    business_location: { address: "Av. Principal 123", maps_url: "" },
    personality: "",
  });
  expect(box.state.useCase).toBe("business");
});

test("'Atrás' and the progress dots go back, speak the step's line again and log the move", async ({
  context,
  host,
}) => {
  box.state.onboardingUseCaseMode = "personal";
  const main = await openRitual(context, host, box);
  const progress = main.getByRole("navigation", { name: "Progreso" });
  const owner = await reach(main, "OWNER");
  await expect(progress.getByRole("button")).toHaveCount(9);
  await owner.getByLabel("Tu nombre").fill("Marta");
  await owner.getByRole("button", { name: "Continuar" }).click();
  await reach(main, "GENDER");
  // Each entry that narrates the step logs it; the audio itself comes from the cache.
  const ownerEntries = async () =>
    (await telemetryText(main)).split('"name":"step_enter","data":{"step":"OWNER"').length - 1;
  const before = await ownerEntries();
  await main.getByRole("button", { name: "← Atrás" }).click();
  await reach(main, "OWNER");
  await expect.poll(ownerEntries).toBeGreaterThan(before);
  await expect(main.getByLabel("Tu nombre")).toHaveValue("Marta");
  await main.getByRole("button", { name: "Continuar" }).click();
  await (await reach(main, "GENDER")).getByText("Sin marcarlo").click();
  await notNow(main, "IDENTITY");
  await reach(main, "VOICE");
  await progress.getByRole("button", { name: "Volver al paso 1" }).click();
  await reach(main, "OWNER");
  const telemetry = await telemetryText(main);
  expect(telemetry).toContain('"from":"GENDER","to":"OWNER"');
  expect(telemetry).toContain('"from":"VOICE","to":"OWNER"');
});

test("the glow under the orb fades into the dark screen before its own edge: nothing cuts it", async ({
  context,
  host,
}) => {
  const main = await openRitual(context, host, box);
  await reach(main, "USE_CASE");
  const glow = main.getByRole("main", { name: "Primer arranque" }).locator("> div[aria-hidden]");
  await expect(glow).toHaveCount(1);
  // Its opacity eases to the step's value.
  await main.waitForTimeout(800);
  const area = await glow.boundingBox();
  if (!area) throw new Error("the glow has no box");
  const shot = decodePng(await main.screenshot());
  const pixel = (x: number) => {
    const at = (Math.round(area.y + area.height / 2) * shot.width + Math.round(x)) * 3;
    return [...shot.rgb.subarray(at, at + 3)];
  };
  const apart = (rgb: number[]) => Math.max(...rgb.map((c, i) => Math.abs(c - DARK[i])));
  // Lit well inside, and the dark screen's own colour where its box ends on either side.
  expect(apart(pixel(area.x + area.width * 0.15))).toBeGreaterThan(3);
  for (const x of [area.x + 3, area.x + area.width - 4])
    expect(apart(pixel(x))).toBeLessThanOrEqual(2);
});
