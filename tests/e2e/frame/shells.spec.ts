import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { pendingCounts } from "../../fakebox/routes/organiser";
import { voiceControls } from "../../fakebox/routes/voice";
import type { BrowserFakeHost } from "../../fake-host";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";
import type * as FramePage from "./framePage";
import { answerAsk } from "../asks";

const HARNESS = fileURLToPath(new URL("./framePage.tsx", import.meta.url));

type Scene = Window & { velmoraFrame: typeof FramePage };

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  voiceControls(box).rem.status = 404;
});

test.afterEach(async () => {
  await box.stop();
});

async function signedIn(host: BrowserFakeHost, who: "Ana" | "Luis"): Promise<Page> {
  const page = await host.openWindow("main", "/index.html");
  await loadModule(page, HARNESS, "velmoraFrame", { VITE_BOX_URL: box.url });
  await page.evaluate(() => (window as unknown as Scene).velmoraFrame.mount());
  await page.getByRole("button", { name: `Entrar como ${who}` }).click();
  await expect(page.getByRole("navigation", { name: "Navegación" })).toBeVisible();
  return page;
}

type Controls = Omit<typeof FramePage, "mount">;

/** Calls one of the harness's controls inside the page. */
function call<K extends keyof Controls>(page: Page, name: K, ...args: Parameters<Controls[K]>) {
  return page.evaluate(
    ([control, values]) =>
      // eslint-disable-next-line @typescript-eslint/no-explicit-any -- the control's own types are checked at the call above
      ((window as unknown as Scene).velmoraFrame[control] as (...a: any[]) => unknown)(...values),
    [name, args] as const,
  ) as Promise<ReturnType<Controls[K]>>;
}

const sidebar = (page: Page) => page.getByRole("navigation", { name: "Navegación" });
// The tab buttons, without the skip link that follows the tab on show.
const tabButtons = (page: Page) =>
  sidebar(page).getByRole("button").filter({ hasNotText: "Ir al contenido" });

test("the classic shell: the owner's tabs of a home box, the dark row, lock and sign out", async ({
  host,
}) => {
  const page = await signedIn(host, "Ana");
  const tabs = tabButtons(page);
  await expect(tabs.first()).toHaveText("Inicio");
  await expect(tabs).toHaveCount(15);
  await expect(sidebar(page).getByRole("button", { name: "Mi Hogar" })).toBeVisible();
  await expect(sidebar(page).getByRole("button", { name: "Mi Negocio" })).toHaveCount(0);
  await expect(page.locator('[data-orb-anchor="brand-orb-sidebar"]')).toBeVisible();
  await expect(page.getByText("Propietario")).toBeVisible();

  await sidebar(page).getByRole("button", { name: "Calendario" }).click();
  await expect(page.getByTestId("page")).toHaveText("página calendar");

  await page.getByTitle("Cambiar a modo oscuro").click();
  await expect(page.getByTitle("Cambiar a modo claro")).toHaveText("Modo Claro");

  await page.getByTitle("Cambiar de perfil").click();
  await expect(page.getByRole("dialog", { name: "Cambiar perfil" })).toBeVisible();
  await page.getByRole("button", { name: "Cerrar" }).click();

  // "Salir" asks first; a refusal keeps the session.
  await page.getByTitle("Cerrar sesión").click();
  expect(await answerAsk(page, "Cancelar")).toBe("¿Cerrar sesión?");
  await expect(page.getByTitle("Cerrar sesión")).toBeVisible();
  await page.getByTitle("Cerrar sesión").click();
  await answerAsk(page, "Cerrar sesión");
  await expect(page.getByRole("button", { name: "Entrar como Ana" })).toBeVisible();
});

test("the brand orb: refused while the text chat holds the voice, listening when idle", async ({
  host,
}) => {
  const page = await signedIn(host, "Ana");
  const orb = page.locator('[data-orb-anchor="brand-orb-sidebar"]');
  await expect(orb).toHaveAttribute("title", "Toca para hablarle a Velmora");
  // The shared orb sits over its anchor and takes the touch on the anchor's behalf.
  await expect(page.locator('[data-orb-float][data-anchor="brand-orb-sidebar"]')).toHaveCount(1);
  const touch = () => orb.click({ force: true });

  await call(page, "textChatBusy", true);
  await expect(orb).toHaveAttribute("title", "Chat de texto…");
  await touch();
  await expect.poll(() => call(page, "recorded")).toEqual({ remNotices: 1, pulses: 1 });
  expect(await call(page, "voiceCalls")).toEqual([]);

  await call(page, "textChatBusy", false);
  await expect(orb).toHaveAttribute("title", "Toca para hablarle a Velmora");
  await touch();
  await expect.poll(() => call(page, "voiceCalls")).toEqual(["startListening"]);
  // Listening already: a second touch starts nothing more.
  await call(page, "setVoice", { state: "listening" });
  await expect(orb).toHaveAttribute("title", "Escuchando…");
  await touch();
  expect(await call(page, "voiceCalls")).toEqual(["startListening"]);
  expect(await call(page, "recorded")).toEqual({ remNotices: 1, pulses: 1 });
});

test("while the nightly run goes the classic shell shows it and the voice refuses the orb", async ({
  host,
}) => {
  box.state.nce = { is_running: true, current_step: 2, total_steps: 5, step_label: "Resumiendo" };
  const page = await signedIn(host, "Ana");
  await expect(page.getByRole("region", { name: "Fase REM" })).toBeVisible();
  const orb = page.locator('[data-orb-anchor="brand-orb-sidebar"]');
  await expect(orb).toHaveAttribute("title", "En procesamiento · vuelve en unos minutos…");
  await orb.click({ force: true });
  await expect.poll(() => call(page, "recorded")).toMatchObject({ remNotices: 1 });
  expect(await call(page, "voiceCalls")).toEqual([]);

  // Other tabs stay usable, with the pill whose detail opens chat.
  await sidebar(page).getByRole("button", { name: "Calendario" }).click();
  await expect(page.getByTestId("page")).toHaveText("página calendar");
  await page.getByRole("button", { name: /Fase REM/ }).click();
  await page.getByRole("button", { name: "Ver detalle completo" }).click();
  await expect(page.getByRole("region", { name: "Fase REM" })).toBeVisible();
});

test("silent mode from the classic shell engages on the box and counts down", async ({ host }) => {
  const page = await signedIn(host, "Ana");
  await page.getByTitle("Activar modo silencio").click();
  const choices = page.getByRole("dialog", { name: "Modo silencio total" });
  await expect(choices.getByRole("button")).toHaveText([
    /5 minutos/,
    /30 minutos/,
    /1 hora/,
    /Indefinido/,
  ]);
  await choices.getByRole("button", { name: /5 minutos/ }).click();
  const button = page.locator('[data-silent="on"]');
  await expect(button).toHaveText(/^[45]m$/);
  await expect(button).toHaveAttribute("title", /^Modo silencio · termina en [45]m$/);
  expect(box.requests("POST", "silent-mode").map((r) => r.body)).toEqual([{ duration: "5min" }]);
  await button.click();
  await expect(page.getByTitle("Activar modo silencio")).toBeVisible();
  expect(box.requests("DELETE", "silent-mode")).toHaveLength(1);
});

test("an operator's narrow classic window: the top bar, the sliding sidebar and the small orb", async ({
  host,
}) => {
  const page = await signedIn(host, "Luis");
  await page.setViewportSize({ width: 700, height: 800 });
  await expect(page.locator('[data-orb-anchor="brand-orb-mobile"]')).toBeVisible();
  await expect(page.getByText("Empleado")).not.toBeInViewport();
  await page.getByRole("button", { name: "Menu" }).click();
  await expect(tabButtons(page)).toHaveText([
    "Inicio",
    "Asistente IA",
    "Calendario",
    "Mis cosas",
    "Mis Archivos",
  ]);
  await sidebar(page).getByRole("button", { name: "Mis cosas" }).click();
  await expect(page.getByTestId("page")).toHaveText("página items");
  await expect(page.getByRole("button", { name: "Mis cosas" })).not.toBeInViewport();
});

test("the v3 shell: its own title bar, the counters, the account menu, and the decorations", async ({
  host,
}) => {
  Object.assign(pendingCounts(box), { pendientes: 3, perdidos: "2" });
  let maximized = false;
  host.handle("shell.window.is_maximized", () => maximized);
  host.handle("shell.window.toggle_maximize", () => {
    maximized = !maximized;
    return null;
  });
  const page = await signedIn(host, "Ana");
  await call(page, "design", "v3");
  await expect(page.getByText("Espacio de Ana")).toBeVisible();
  await expect
    .poll(() => host.callsTo("shell.window.set_decorations").map((c) => c.args))
    .toEqual([{ decorations: false }]);

  const nav = page.getByRole("navigation", { name: "Navegación" });
  await expect(nav.getByLabel("3 sin atender")).toHaveText("3");
  // A counter that is not a number shows no badge.
  await expect(nav.getByRole("button", { name: /Lo que te perdiste/ })).toHaveText(
    "Lo que te perdiste",
  );

  // A double click on the bar maximises once; one on its buttons does not.
  const bar = page.locator("[data-drag-region]");
  await bar.dblclick({ position: { x: 400, y: 20 } });
  await expect.poll(() => host.callsTo("shell.window.toggle_maximize")).toHaveLength(1);
  // The window grows, as the host's maximise makes it, and the button follows.
  await page.setViewportSize({ width: 1400, height: 900 });
  await expect(page.getByRole("button", { name: "Restaurar" })).toBeVisible();
  await page.getByRole("button", { name: "Minimizar" }).dblclick();
  expect(host.callsTo("shell.window.toggle_maximize")).toHaveLength(1);
  expect(host.callsTo("shell.window.minimize")).toHaveLength(2);
  await page.getByRole("button", { name: "Cerrar" }).click();
  await expect.poll(() => host.callsTo("shell.window.close")).toHaveLength(1);

  // The account menu: opening focuses the first entry, the arrows wrap, Escape hands focus back.
  const account = page.getByRole("button", { name: /Ana\s*Dueño/ });
  await account.click();
  const menu = page.getByRole("menu", { name: "Tu cuenta" });
  await expect(menu.getByRole("menuitem").first()).toBeFocused();
  await page.keyboard.press("ArrowUp");
  await expect(menu.getByRole("menuitem", { name: /Cerrar sesión/ })).toBeFocused();
  await page.keyboard.press("ArrowDown");
  await expect(menu.getByRole("menuitem", { name: /Esta computadora/ })).toBeFocused();
  await page.keyboard.press("Escape");
  await expect(menu).toHaveCount(0);
  await expect(account).toBeFocused();
  await account.click();
  await page.mouse.click(900, 400);
  await expect(menu).toHaveCount(0);

  // The appearance entry switches the v3 mode, which the shell's dark flag follows.
  await expect(page.locator(".v3")).toHaveAttribute("data-tema", "claro");
  await account.click();
  await menu.getByRole("menuitem", { name: /Apariencia/ }).click();
  await expect(page.locator(".v3")).toHaveAttribute("data-tema", "oscuro");

  await call(page, "design", "none");
  await expect
    .poll(() => host.callsTo("shell.window.set_decorations").map((c) => c.args))
    .toEqual([{ decorations: false }, { decorations: true }]);
});

test("an operator's v3 navigation, the talk button and the silent notice", async ({ host }) => {
  voiceControls(box).silence = box.clock.now() + 125_000;
  const page = await signedIn(host, "Luis");
  await call(page, "design", "v3");
  const nav = page.getByRole("navigation", { name: "Navegación" });
  await expect(nav.getByRole("listitem")).toHaveText([
    "Inicio",
    "Asistente",
    "Calendario",
    "Mis cosas",
    "Mi Nube",
  ]);
  await expect(nav.getByRole("button", { name: /Luis\s*Equipo/ })).toBeVisible();
  await expect(page.locator(".rt-aviso.atento")).toHaveText(/^En silencio · 2:0\d$/);
  await page.getByRole("button", { name: "Quitar" }).click();
  await expect(page.locator(".rt-aviso.atento")).toHaveCount(0);

  const talk = nav.getByRole("button", { name: /Hablar con Velmora/ });
  await talk.click();
  await call(page, "setVoice", { state: "listening" });
  await talk.click();
  await call(page, "setVoice", { state: "speaking" });
  await talk.click();
  expect(await call(page, "voiceCallList")).toEqual([
    { name: "startListening", args: [{ chime: true }] },
    { name: "stopRecordingAndProcess", args: [] },
  ]);
});
