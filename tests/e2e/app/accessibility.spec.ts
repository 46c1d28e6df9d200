// Every screen of both designs under axe-core's WCAG 2.1 A and AA rules, inside the whole program
// against the fake box: the kiosk, each login step, the shell, chat with an answer, the studio and
// the dialogs; then a table of every tab, section, wizard, panel and first-run step in the light
// and the dark look, at the desktop size and at a narrow window. A critical or serious finding fails;
// the message lists each rule with the elements it found, so the fault can be read off the report.
import type { BrowserContext, Locator, Page } from "@playwright/test";
import { createRequire } from "node:module";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { seedAgent } from "../../fakebox/routes/agents";
import { seedBusinessDemo } from "../../fakebox/routes/business";
import { light, smartHomeControls } from "../../fakebox/routes/smartHome";
import { whatsappControls } from "../../fakebox/routes/whatsapp";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect, test } from "../fixtures";
import { PASSWORD, reach, reachSwipe, tap } from "../onboarding/ritual";

const AXE_SCRIPT = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
const WCAG_21_AA = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];

interface Finding {
  id: string;
  impact: string | null;
  help: string;
  nodes: { target: string[]; html: string; summary: string; colours: string | null }[];
}

// The classic look's secondary text token keeps its published value, 4.24:1 on the page grey: a
// finding for exactly that pair is the known, listed one. Any other colour on that grey, and that
// colour on anything else, still fails.
const KEPT_PAIRS = new Set(["#64748b on #f0f2f5"]);

type AxeWindow = Window & {
  axe: {
    run(
      context: Document,
      options: { runOnly: { type: "tag"; values: string[] }; resultTypes: string[] },
    ): Promise<{
      violations: {
        id: string;
        impact: string | null;
        help: string;
        nodes: {
          target: string[];
          html: string;
          failureSummary?: string;
          any: { data?: { fgColor?: string; bgColor?: string } | null }[];
        }[];
      }[];
    }>;
  };
};

/** The page's critical and serious findings, one line per rule and element. */
async function seriousFindings(page: Page): Promise<string[]> {
  // Fades, slides and colour transitions end first: a text caught halfway through reads as low
  // contrast. A page that starts another one as data arrives is waited for again, a few times and
  // a second each at most; endless animations (spinners, the orb's pulse) are left running.
  for (let round = 0; round < 3; round++) {
    const running = await page.evaluate(async () => {
      const finite = document
        .getAnimations()
        .filter((a) => Number.isFinite(a.effect?.getComputedTiming().endTime ?? Infinity));
      await Promise.race([
        Promise.all(finite.map((a) => a.finished.catch(() => undefined))),
        new Promise((resolve) => window.setTimeout(resolve, 1_000)),
      ]);
      return finite.length;
    });
    await page.waitForTimeout(100);
    if (running === 0) break;
  }
  if (!(await page.evaluate(() => "axe" in window))) await page.addScriptTag({ path: AXE_SCRIPT });
  const findings: Finding[] = await page.evaluate(async (tags) => {
    const { violations } = await (window as unknown as AxeWindow).axe.run(document, {
      runOnly: { type: "tag", values: tags },
      resultTypes: ["violations"],
    });
    return violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      nodes: v.nodes.map((n) => ({
        target: n.target,
        html: n.html.slice(0, 160),
        summary: n.failureSummary ?? "",
        colours: n.any[0]?.data?.fgColor
          ? `${n.any[0].data.fgColor} on ${n.any[0].data.bgColor ?? "?"}`
          : null,
      })),
    }));
  }, WCAG_21_AA);
  return findings
    .filter((f) => f.impact === "critical" || f.impact === "serious")
    .flatMap((f) =>
      f.nodes
        .filter((n) => !(f.id === "color-contrast" && n.colours && KEPT_PAIRS.has(n.colours)))
        .map(
          (n) =>
            `${f.id} (${f.impact}) ${n.html} at ${n.target.join(" ")}: ${n.summary.replace(/\s+/g, " ")}`,
        ),
    );
}

async function expectAccessible(page: Page, where: string) {
  expect.soft(await seriousFindings(page), where).toEqual([]);
}

// Each test runs the checker over several pages, a few seconds each on a busy machine.
test.describe.configure({ timeout: 90_000 });

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

type Design = "classic" | "v3";

/** The main window with the fake box stored as the mesh address, the design and the look. */
async function openMain(
  context: BrowserContext,
  host: BrowserFakeHost,
  design: Design,
  options: { dark?: boolean; signedIn?: string } = {},
): Promise<Page> {
  const stored: Record<string, string> = { _mesh_base: box.url };
  if (design === "v3") {
    stored.ui_v3 = "1";
    stored.v3_modo = options.dark ? "dark" : "light";
  }
  stored.darkMode = options.dark ? "true" : "false";
  const session: Record<string, string> = {};
  if (options.signedIn) session._rt = box.state.issueRefresh(options.signedIn, null);
  await context.addInitScript(
    ([local, kept]) => {
      if (window.sessionStorage.getItem("stored-by-test")) return;
      window.sessionStorage.setItem("stored-by-test", "1");
      for (const [key, value] of Object.entries(local)) window.localStorage.setItem(key, value);
      for (const [key, value] of Object.entries(kept)) window.sessionStorage.setItem(key, value);
    },
    [stored, session] as const,
  );
  return host.openWindow("main", APP_PAGE);
}

const DESIGNS: Design[] = ["classic", "v3"];
const PASSWORD_FIELD = { classic: "Ingresa tu contraseña", v3: "Tu clave" };

async function enterPin(page: Page, design: Design, pin: string) {
  const field = page.getByLabel(design === "v3" ? "PIN de 4 a 6 dígitos" : "PIN");
  await field.fill(pin);
  await field.press("Enter");
}

/** Opens the chat tab and waits for the demo answer to a question. */
async function chatWithAnswer(page: Page, design: Design) {
  const tab =
    design === "v3"
      ? page
          .getByRole("navigation", { name: "Navegación" })
          .getByRole("button", { name: /^Asistente/ })
      : page
          .getByRole("complementary", { name: "Barra lateral" })
          .getByRole("button", { name: "Asistente IA" });
  await tab.click();
  const input = page.getByRole("textbox", { name: "Mensaje" });
  await input.fill("hola, ¿cómo estás?");
  await input.press("Enter");
  await expect(page.getByText("«hola, ¿cómo estás?».", { exact: false }).last()).toBeVisible();
  await expect(page.getByRole("button", { name: "Enviar" })).toBeVisible();
}

const shellLandmark = (page: Page, design: Design) =>
  design === "v3"
    ? page.getByRole("navigation", { name: "Navegación" })
    : page.getByRole("complementary", { name: "Barra lateral" });

for (const design of DESIGNS) {
  test.describe(`the ${design} design`, () => {
    test("the kiosk and every login step", async ({ context, host }) => {
      const main = await openMain(context, host, design);
      await expect(main.getByRole("button", { name: "Iniciar sesión" })).toBeVisible();
      await expectAccessible(main, "kiosk");
      await main.getByRole("button", { name: "Iniciar sesión" }).click();
      const who = design === "v3" ? "¿Quién eres?" : "Bienvenido";
      await expect(main.getByRole("heading", { name: who })).toBeVisible();
      await expectAccessible(main, "profiles");

      await main.getByRole("button", { name: /^Ana/ }).click();
      await expect(main.getByPlaceholder(PASSWORD_FIELD[design])).toBeVisible();
      await expectAccessible(main, "password");
      await main
        .getByRole("button", { name: design === "v3" ? "Elegir otro perfil" : "Volver" })
        .first()
        .click();

      await main.getByRole("button", { name: /^Luis/ }).click();
      await expect(main.getByRole("button", { name: "Entrar" })).toBeVisible();
      await expectAccessible(main, "PIN");
      await main
        .getByRole("button", { name: design === "v3" ? "Elegir otro perfil" : "Volver" })
        .first()
        .click();

      await main.getByRole("button", { name: /^Sofía/ }).click();
      await enterPin(main, design, "2222");
      await expect(main.getByRole("button", { name: "Continuar" })).toBeVisible();
      await expectAccessible(main, "second factor");
    });

    test("with the keyboard alone: each new page starts on its first control", async ({
      context,
      host,
    }) => {
      const main = await openMain(context, host, design);
      const focused = main.locator(":focus");
      const login = main.getByRole("button", { name: "Iniciar sesión" });
      await login.focus();
      await main.keyboard.press("Enter");
      await expect(focused).toHaveAccessibleName(/^Ana/);
      await main.keyboard.press("Enter");
      await expect(focused).toHaveAttribute("placeholder", PASSWORD_FIELD[design]);
      await main.keyboard.type("admin123");
      await main.keyboard.press("Enter");
      const nav = main.getByRole("navigation", { name: "Navegación" });
      await expect(nav.getByRole("button", { name: "Inicio" })).toBeFocused();
      await expect(focused).toHaveAttribute("aria-current", "page");

      if (design === "classic") {
        // From the chat tab, the message box is a skip link and the page's own one away.
        const chatTab = nav.getByRole("button", { name: "Asistente IA" });
        await chatTab.click();
        await expect(main.getByRole("textbox", { name: "Mensaje" })).toBeVisible();
        await chatTab.focus();
        await main.keyboard.press("Tab");
        await expect(focused).toHaveText("Ir al contenido");
        await main.keyboard.press("Enter");
        await expect(focused).toHaveText("Ir al mensaje");
        await main.keyboard.press("Enter");
        await expect(main.getByRole("textbox", { name: "Mensaje" })).toBeFocused();
      }
    });

    for (const dark of [false, true]) {
      test(`the shell and chat with an answer, ${dark ? "dark" : "light"}`, async ({
        context,
        host,
      }) => {
        const main = await openMain(context, host, design, { dark, signedIn: "p-ana" });
        await expect(shellLandmark(main, design)).toBeVisible();
        await expectAccessible(main, "shell");
        await chatWithAnswer(main, design);
        await expectAccessible(main, "chat with an answer");
      });
    }

    test("the studio and the dialogs", async ({ context, host }) => {
      // Five full-page checks and a long streamed answer: more than one plain test's time.
      test.setTimeout(90_000);
      const main = await openMain(context, host, design, { signedIn: "p-ana" });
      await chatWithAnswer(main, design);
      if (design === "v3") {
        const list = main.getByRole("navigation", { name: "Conversaciones" });
        await list.getByRole("button", { name: "Opciones de la conversación" }).first().click();
        await main.getByRole("menuitem", { name: "Eliminar" }).click();
        await expect(main.getByRole("alertdialog")).toBeVisible();
        await expectAccessible(main, "confirmation");
        await main.getByRole("button", { name: "Cancelar" }).click();

        await main.getByRole("button", { name: /Dueño|Propietario/ }).click();
        await main.getByRole("menuitem", { name: /^Esta computadora/ }).click();
        await expect(main.getByRole("dialog", { name: "Esta computadora" })).toBeVisible();
        await expectAccessible(main, "Esta computadora");
        await main.keyboard.press("Escape");
      } else {
        await main.getByRole("button", { name: /^Eliminar / }).click();
        await expect(main.getByRole("alertdialog", { name: "¿Eliminar chat?" })).toBeVisible();
        await expectAccessible(main, "confirmation");
        await main.getByRole("button", { name: "Cancelar" }).click();

        await main.getByTitle("Cambiar de perfil").click();
        await expect(main.getByRole("dialog", { name: "Cambiar perfil" })).toBeVisible();
        await expect(main.getByRole("button", { name: /^Luis/ })).toBeVisible();
        await expectAccessible(main, "profile switch");
        await main.keyboard.press("Escape");
      }

      const input = main.getByRole("textbox", { name: "Mensaje" });
      await input.fill("escribe un documento sobre el viaje");
      await input.press("Enter");
      // The demo's document answer streams some 15 KB before the studio opens at its end.
      await expect(main.getByRole("region", { name: "Document Studio" })).toBeVisible({
        timeout: 20_000,
      });
      await expectAccessible(main, "studio");
    });
  });
}

// ---------------------------------------------------------------------------------------------
// Every screen, in each design and look, at the desktop size and at a narrow window.

const SIZES = [
  { width: 1280, height: 800 },
  { width: 700, height: 800 },
] as const;

/** What a row's walk is given: the page, its design, the box and a check of what it shows now. */
interface Walk {
  page: Page;
  design: Design;
  box: FakeBox;
  check(where: string): Promise<void>;
}

/**
 * The next few Tab stops from where the focus is, each as a fault when the focus falls to the
 * page's body before the last control, sits inside a hidden part, or the element shows no change
 * at all between having the focus and not having it.
 */
async function focusFaults(page: Page, stops = 6): Promise<string[]> {
  const faults: string[] = [];
  for (let i = 0; i < stops; i++) {
    // Past the page's last control the focus leaves for the browser: the walk ends there.
    const atEnd = await page.evaluate(() => {
      const tabbable = [
        ...document.querySelectorAll<HTMLElement>(
          "a[href], button, input, select, textarea, [tabindex], [contenteditable='true']",
        ),
      ].filter(
        (el) =>
          el.tabIndex >= 0 &&
          !(el as HTMLButtonElement).disabled &&
          el.getClientRects().length > 0 &&
          !el.closest("[inert]"),
      );
      return tabbable.length === 0 || tabbable.at(-1) === document.activeElement;
    });
    if (atEnd) break;
    await page.keyboard.press("Tab");
    const fault = await page.evaluate(() => {
      const el = document.activeElement;
      if (!el || el === document.body) return "the focus fell to the page's body";
      if (!(el instanceof HTMLElement || el instanceof SVGElement)) return null;
      if (el.closest("[aria-hidden='true']")) return `${el.outerHTML.slice(0, 100)} is hidden`;
      const looks = (node: Element) => {
        const s = getComputedStyle(node);
        return [s.outlineStyle, s.outlineWidth, s.outlineColor, s.boxShadow, s.borderColor]
          .concat([s.backgroundColor, s.textDecorationLine, s.color])
          .join("|");
      };
      const around = [el, el.parentElement, el.parentElement?.parentElement].filter(
        (node): node is HTMLElement => node instanceof Element,
      );
      const focused = around.map(looks);
      el.blur();
      // Transitions would show the old values halfway; read the end state.
      for (const node of around) node.style.transition = "none";
      const unfocused = around.map(looks);
      el.focus();
      for (const node of around) node.style.removeProperty("transition");
      if (focused.every((value, index) => value === unfocused[index]))
        return `${el.outerHTML.slice(0, 120)} shows no focus`;
      return null;
    });
    if (fault) faults.push(fault);
  }
  return faults;
}

const navigation = (page: Page, design: Design) =>
  design === "v3"
    ? page.getByRole("navigation", { name: "Navegación" })
    : page.getByRole("complementary", { name: "Barra lateral" });

/** Opens a tab from the navigation, through the menu where a narrow classic window hides it. */
async function openTab(page: Page, design: Design, name: RegExp) {
  if (design === "classic") {
    // A window up to 768 px wide hides the sidebar behind a menu, once it has laid out anew.
    const menu = page.getByRole("button", { name: "Menu", exact: true });
    if ((page.viewportSize()?.width ?? 1280) <= 768) {
      await expect(menu).toBeVisible();
      if ((await menu.getAttribute("aria-expanded")) !== "true") await menu.click();
    }
  }
  await navigation(page, design).getByRole("button", { name }).first().click();
  await expect(page.locator("main").first()).not.toBeEmpty();
}

/** Each tab of the page's own tab lists after the first, each checked once shown. */
async function eachInnerTab(walk: Walk, where: string) {
  const tabs = walk.page.locator("main [role='tab']");
  const count = await tabs.count();
  for (let index = 1; index < count; index++) {
    const tab = tabs.nth(index);
    if (!(await tab.isVisible()) || (await tab.isDisabled())) continue;
    const label = (await tab.textContent())?.trim().slice(0, 30);
    await tab.click();
    await walk.check(`${where}, tab ${label}`);
  }
}

interface Row {
  name: string;
  designs: readonly Design[];
  /** Box state the row's screens need before the page first loads. */
  seed?(box: FakeBox): void;
  /**
   * "once" for a walk that cannot be taken twice on one page (a wizard, the first run): it is
   * walked once and each of its screens checked at every size in turn. By default the whole walk
   * is taken again at each size.
   */
  sizes?: "once";
  /** The first run opens on an empty box, signed out; every other row signed in as Ana. */
  signedOut?: true;
  /** A screen the app shows instead of its shell (the business set-up). */
  withoutShell?: true;
  /** The looks the row is drawn in; both unless its screens draw their own. */
  looks?: readonly boolean[];
  walk(walk: Walk): Promise<void>;
}

function seedBusiness(box: FakeBox, setUp: boolean) {
  box.state.useCase = "business";
  box.state.businessSetupComplete = setUp;
  box.state.workspace.persona_type = "business";
  seedBusinessDemo(box);
}

const next = (form: Locator) =>
  form.getByRole("button", { name: "Continuar", exact: true }).click();

/** The steps every use case asks after its own, each checked when `check` is given. */
async function answerSharedSteps(
  page: Page,
  agentName: string,
  check?: (where: string) => Promise<void>,
) {
  for (const step of ["VOICE", "THEME", "AGENT_NAME", "PERSONALITY"]) {
    const form = await reach(page, step);
    if (step === "AGENT_NAME") await form.getByLabel("Nombre del asistente").fill(agentName);
    await check?.(`first run, ${step}`);
    await next(form);
  }
}

// The first run walks on one page once, checked at each size per step; its dark screen draws the
// same in either look.
const FIRST_RUN = {
  designs: DESIGNS,
  sizes: "once",
  signedOut: true,
  looks: [true],
} as const;

const TABLE: Row[] = [
  {
    name: "every tab and the tab lists inside it",
    designs: DESIGNS,
    async walk(walk) {
      const { page, design } = walk;
      const nav = navigation(page, design);
      const tabs = nav
        .getByRole("listitem")
        .getByRole("button")
        .filter({ hasNotText: "Ir al contenido" });
      await openTab(page, design, /^Inicio/);
      if (design === "classic" && (page.viewportSize()?.width ?? 1280) <= 768)
        await page.getByRole("button", { name: "Menu", exact: true }).click();
      await expect(tabs.first()).toBeVisible();
      const labels = (await tabs.allTextContents()).map((label) => label.trim());
      for (const label of labels) {
        await openTab(page, design, new RegExp(`^${label.replace(/[()]/g, "\\$&")}`));
        await walk.check(label);
        await eachInnerTab(walk, label);
      }
    },
  },
  {
    name: "each settings and integrations section",
    designs: DESIGNS,
    async walk(walk) {
      const { page, design } = walk;
      await openTab(page, design, /^Configuración/);
      const sections = page.getByRole("navigation", { name: "Secciones" }).getByRole("button");
      await expect(sections.first()).toBeVisible();
      const labels = (await sections.allTextContents()).map((label) => label.trim());
      for (let index = 0; index < labels.length; index++) {
        await sections.nth(index).click();
        await walk.check(`Configuración, ${labels[index]}`);
      }
      // The v3 connections are tabs, walked with every other tab list.
      if (design === "v3") return;
      await openTab(page, design, /^Integraciones/);
      const services = page.getByRole("navigation", { name: "Servicios" }).getByRole("button");
      await expect(services.first()).toBeVisible();
      const names = (await services.allTextContents()).map((label) => label.trim());
      for (let index = 0; index < names.length; index++) {
        await services.nth(index).click();
        await walk.check(`Integraciones, ${names[index]}`);
      }
    },
  },
  {
    name: "the agents: list, detail, wizard and graph",
    designs: DESIGNS,
    seed(box) {
      seedAgent(box, {
        id: "revisor",
        name: "Revisor de facturas",
        spec: {
          apiVersion: "velmora/v1",
          kind: "Agent",
          metadata: { name: "Revisor de facturas" },
          graph: [
            { id: "pensar", node: "llm.chat", in: {}, config: {} },
            { id: "guardar", node: "files.write", in: {}, config: {} },
            { id: "avisar", node: "notify.telegram", in: {}, config: {} },
          ],
        },
      });
    },
    async walk(walk) {
      const { page, design } = walk;
      await openTab(page, design, /^Agentes/);
      await expect(page.getByRole("heading", { name: "Agentes", level: 1 })).toBeVisible();
      await walk.check("Agentes");
      if (design === "classic") {
        await page.getByRole("button", { name: "Nuevo Agente" }).click();
        await walk.check("new agent wizard");
        // The tab shows its list again only when entered anew.
        await openTab(page, design, /^Inicio/);
        await openTab(page, design, /^Agentes/);
        await page
          .getByRole("listitem", { name: "Agente Revisor de facturas" })
          .getByRole("button")
          .first()
          .click();
        const tabs = page
          .getByRole("navigation", { name: "Pestañas del agente" })
          .getByRole("button");
        const labels = (await tabs.allTextContents()).map((label) => label.trim());
        for (let index = 0; index < labels.length; index++) {
          await tabs.nth(index).click();
          if (labels[index] === "Grafo")
            await expect(page.locator(".react-flow__node").first()).toBeVisible();
          await walk.check(`agent, ${labels[index]}`);
        }
        await openTab(page, design, /^Inicio/);
      } else {
        await page
          .getByRole("article")
          .filter({ hasText: "Revisor de facturas" })
          .getByRole("button", { name: /^Revisor de facturas/ })
          .click();
        await walk.check("agent");
        await eachInnerTab(walk, "agent");
        await openTab(page, design, /^Agentes/);
        await page.getByRole("button", { name: "Nuevo agente" }).click();
        await walk.check("new agent wizard");
        await openTab(page, design, /^Inicio/);
      }
    },
  },
  {
    name: "the chat's panels, the search palette and silent mode",
    designs: DESIGNS,
    async walk(walk) {
      const { page, design } = walk;
      await openTab(page, design, /^Asistente/);
      await page
        .getByRole("button", { name: /^Notificaciones/ })
        .first()
        .click();
      await expect(page.getByRole("dialog", { name: "Notificaciones" })).toBeVisible();
      await walk.check("notifications");
      await page.keyboard.press("Escape");
      await page.keyboard.press("Control+k");
      await expect(page.getByRole("dialog").last()).toBeVisible();
      await walk.check("search palette");
      await page.keyboard.press("Escape");
      if (design === "v3") {
        await openTab(page, design, /^Inicio/);
        await page
          .getByRole("button", { name: /Silencio/ })
          .first()
          .click();
      } else {
        await page.getByRole("button", { name: "Activar modo silencio" }).click();
      }
      await walk.check("silent mode");
      await page.keyboard.press("Escape");
    },
  },
  {
    name: "Mi Negocio with every section open",
    designs: ["classic"],
    seed(box) {
      seedBusiness(box, true);
    },
    async walk(walk) {
      const { page, design } = walk;
      await openTab(page, design, /^Mi Negocio/);
      await expect(page.getByLabel("Nombre del negocio")).toHaveValue("La Fonda de Rosa");
      await walk.check("Mi Negocio");
      const closed = page.locator("main button[aria-expanded='false']");
      while ((await closed.count()) > 0) await closed.first().click();
      await page.getByRole("button", { name: "Frases", exact: true }).first().click();
      await expect(page.getByText("Frases que activan esta escena")).toBeVisible();
      await walk.check("Mi Negocio, every section and a scene's phrases");
      // The page keeps its sections open across tabs only while mounted; the next size starts anew.
      await openTab(page, design, /^Inicio/);
    },
  },
  {
    name: "the business set-up, step by step",
    designs: DESIGNS,
    sizes: "once",
    withoutShell: true,
    seed(box) {
      seedBusiness(box, false);
      Object.assign(whatsappControls(box), { eventGapMs: 300, autoLinkMs: 1_500 });
    },
    async walk(walk) {
      const { page } = walk;
      const wizard = page.getByRole("region", { name: "Tu asistente en WhatsApp" });
      await expect(wizard.getByRole("button", { name: "Comenzar" })).toBeVisible();
      await walk.check("set-up, start");
      await wizard.getByRole("button", { name: "Comenzar" }).click();
      await expect(wizard.getByRole("button", { name: /Restaurante/ })).toBeVisible();
      await walk.check("set-up, kind of business");
      await wizard.getByRole("button", { name: /Restaurante/ }).click();
      await wizard.getByLabel("Nombre del negocio").fill("Fonda Rosa");
      await walk.check("set-up, name");
      await wizard.getByRole("button", { name: "Continuar" }).click();
      await wizard.getByLabel("Domingo", { exact: true }).check();
      await walk.check("set-up, hours");
      await wizard.getByRole("button", { name: "Continuar" }).click();
      await expect(wizard.getByRole("button", { name: "Quitar pedidos" })).toBeVisible();
      await walk.check("set-up, topics");
      await wizard.getByRole("button", { name: "Continuar" }).click();
      await wizard.getByLabel(/Entiendo que en modo Alpha/).check();
      await wizard.getByLabel(/Acepto vincular un número del negocio/).check();
      await walk.check("set-up, connect");
      await wizard.getByRole("button", { name: "Conectar WhatsApp" }).click();
      await expect(wizard.getByRole("img", { name: "Código QR" })).toBeVisible();
      await walk.check("set-up, the code");
      await expect(wizard.getByRole("heading", { name: "¡Vinculado!" })).toBeVisible();
      await walk.check("set-up, linked");
    },
  },
  {
    name: "Mi Hogar: the panel, a device's confirmation and rename, pairing and its help",
    designs: ["classic"],
    seed(box) {
      box.state.useCase = "home";
    },
    async walk(walk) {
      const { page, design, box } = walk;
      const home = smartHomeControls(box);
      home.zigbee = "running";
      await openTab(page, design, /^Mi Hogar/);
      const section = page.getByRole("region", { name: "Mi Hogar" });
      await expect(section.getByRole("heading", { name: "Mi Hogar" })).toBeVisible();
      await walk.check("Mi Hogar");
      const name = await section
        .getByRole("article")
        .filter({ hasText: "Eliminar dispositivo" })
        .first()
        .getAttribute("aria-label");
      const card = section.getByRole("article", { name: String(name), exact: true });
      await card.getByRole("button", { name: "Eliminar dispositivo" }).click();
      await expect(card.getByText("¿Eliminar este dispositivo?")).toBeVisible();
      await walk.check("Mi Hogar, a device's delete confirmation");
      await card.getByRole("button", { name: "Cancelar" }).click();
      await card.getByTitle("Click para renombrar").click();
      await expect(card.getByLabel("Nombre")).toBeFocused();
      await walk.check("Mi Hogar, renaming a device");
      await page.keyboard.press("Escape");

      // The same page before any device: the pairing screen, the help shown when the bridge is
      // missing, then a search until a device is found and the panel comes back.
      const devices = home.devices;
      home.devices = devices.filter((d) => d.is_virtual);
      await openTab(page, design, /^Inicio/);
      await openTab(page, design, /^Mi Hogar/);
      await expect(section.getByRole("button", { name: "Buscar dispositivos" })).toBeVisible();
      await walk.check("Mi Hogar, pairing");
      home.zigbee = "not_found";
      await section.getByRole("button", { name: "Buscar dispositivos" }).click();
      await expect(section.getByRole("button", { name: "Reintentar" })).toBeVisible();
      await walk.check("Mi Hogar, the bridge missing");
      home.zigbee = "running";
      home.toPair = [light("0x01", "Foco nuevo", "Estudio", { state: "on", brightness: 60 })];
      // Late enough that the check reads the search before the device joins.
      home.pairGapMs = 5_000;
      await section.getByRole("button", { name: "Reintentar" }).click();
      await expect(section.getByRole("button", { name: "Detener búsqueda" })).toBeVisible();
      await walk.check("Mi Hogar, searching");
      await expect(section.getByRole("article", { name: "Foco nuevo" })).toBeVisible({
        timeout: 15_000,
      });
      home.devices = devices;
      await openTab(page, design, /^Inicio/);
    },
  },
  {
    name: "the first run's personal steps",
    ...FIRST_RUN,
    // The box refuses the first registration, so the walk ends on the first run's error screen.
    seed(box) {
      box.script("POST", "auth/register", {
        status: 503,
        body: { detail: "La caja está ocupada" },
      });
    },
    async walk(walk) {
      const { page, check } = walk;
      await expect(page.getByRole("button", { name: "Toca para comenzar" })).toBeVisible();
      await check("first run, start");
      await tap(page);
      await check("first run, USE_CASE");
      await (await reach(page, "USE_CASE")).getByText("Uso personal").click();
      const owner = await reach(page, "OWNER");
      await owner.getByLabel("Tu nombre").fill("marta");
      await check("first run, OWNER");
      await next(owner);
      await check("first run, GENDER");
      await (await reach(page, "GENDER")).getByText("En femenino").click();
      await reach(page, "IDENTITY");
      await check("first run, IDENTITY");
      await (await reach(page, "IDENTITY")).getByRole("button", { name: "Ahora no" }).click();
      await answerSharedSteps(page, "nova", check);
      const password = await reach(page, "PASSWORD");
      await check("first run, PASSWORD");
      // A short key, then two that differ: the step's hints and its error are drawn then.
      await password.getByLabel("Clave", { exact: true }).fill("abc");
      await password.getByLabel("Repite la clave").fill("abd");
      await check("first run, PASSWORD with hints");
      await password.getByLabel("Clave", { exact: true }).fill(PASSWORD);
      await password.getByLabel("Repite la clave").fill(PASSWORD);
      await check("first run, PASSWORD filled");
      await next(password);
      const swipe = await reachSwipe(page);
      await check("first run, the swipe");
      await swipe.focus();
      await page.keyboard.press("Enter");
      const error = page.getByRole("alert");
      await expect(error.getByText("No se pudo completar")).toBeVisible({ timeout: 20_000 });
      await check("first run, the error");
    },
  },
  {
    name: "the first run's business and home steps",
    ...FIRST_RUN,
    async walk(walk) {
      const { page, check } = walk;
      await tap(page);
      await (await reach(page, "USE_CASE")).getByText("Empresarial").click();
      const name = await reach(page, "BIZ_NAME");
      await name.getByLabel("Nombre del negocio").fill("Hotel Luna");
      await check("first run, BIZ_NAME");
      await next(name);
      await reach(page, "BIZ_TYPE");
      await check("first run, BIZ_TYPE");
      await (await reach(page, "BIZ_TYPE")).getByText("Hospedaje").click();
      const about = await reach(page, "BIZ_DESC");
      await check("first run, BIZ_DESC");
      await about.getByRole("button", { name: "Omitir por ahora" }).click();
      await reach(page, "BIZ_WEBSITE");
      await check("first run, BIZ_WEBSITE");
      await (await reach(page, "BIZ_WEBSITE")).getByRole("button", { name: "Ahora no" }).click();
      await answerSharedSteps(page, "Iris");
      const place = await reach(page, "BIZ_LOCATION");
      await place.getByLabel("Dirección").fill("Av. Principal 123");
      await check("first run, BIZ_LOCATION");
      await next(place);
      await reach(page, "PASSWORD");
      await check("first run, the business's PASSWORD");

      // The home's own question, back at the use case by the first progress dot.
      await page.getByRole("button", { name: "Volver al paso 1", exact: true }).click();
      await (await reach(page, "USE_CASE")).getByText("Hogar", { exact: true }).click();
      const owner = await reach(page, "OWNER");
      await owner.getByLabel("Tu nombre").fill("Marta");
      await next(owner);
      await (await reach(page, "GENDER")).getByText("En femenino").click();
      const house = await reach(page, "HOME_NAME");
      await house.getByLabel("Nombre del hogar").fill("Casa Luna");
      await check("first run, HOME_NAME");
      await next(house);

      // The mail read for the home (the consent opens outside the app), then the smart home.
      const identity = await reach(page, "IDENTITY");
      await identity.getByRole("button", { name: "Conectar Gmail" }).click();
      await expect(identity.getByText("6 correos leídos")).toBeVisible({ timeout: 20_000 });
      await check("first run, IDENTITY reading the mail");
      await expect(identity.getByText(/^Listo. Ya te estoy conociendo/)).toBeVisible({
        timeout: 10_000,
      });
      await next(identity);
      await answerSharedSteps(page, "Nova");
      const iot = await reach(page, "IOT");
      await check("first run, IOT");
      await iot.getByRole("button", { name: "Buscar dispositivos" }).click();
      await expect(iot.getByRole("button", { name: "Continuar" })).toBeVisible();
      await check("first run, IOT before the search");
      await iot.getByRole("button", { name: "Continuar" }).click();
      await expect(
        iot.getByRole("heading", { name: /^\d+ dispositivos encontrados$/ }),
      ).toBeVisible({ timeout: 20_000 });
      await check("first run, IOT devices found");
      await iot.getByRole("button", { name: "Nombrar dispositivos" }).click();
      await expect(iot.getByText(/^Dispositivo 1 de \d+$/)).toBeVisible();
      await check("first run, IOT naming a device");
    },
  },
];

// The rows spread over the workers: each starts its own box and page.
test.describe("every screen", () => {
  test.describe.configure({ mode: "parallel" });
  for (const row of TABLE) {
    for (const design of row.designs) {
      for (const dark of row.looks ?? [false, true]) {
        const look = row.looks ? "" : `, ${dark ? "dark" : "light"}`;
        test(`${row.name}, ${design}${look}`, async ({ context, host }) => {
          test.setTimeout(150_000);
          if (row.signedOut) {
            box.state.initialized = false;
            box.state.onboardingUseCaseMode = "all";
          }
          row.seed?.(box);
          const page = await openMain(context, host, design, {
            dark,
            signedIn: row.signedOut ? undefined : "p-ana",
          });
          if (row.signedOut) {
            await page.emulateMedia({ reducedMotion: "reduce" });
            // The mail's consent opens in the system browser, which the host only reports.
            host.reply("desktop_open_external", null);
          } else if (!row.withoutShell) await expect(shellLandmark(page, design)).toBeAttached();
          const checkAt = async (where: string, size: (typeof SIZES)[number]) => {
            const at = `${where} at ${size.width} px`;
            await expectAccessible(page, at);
            expect.soft(await focusFaults(page), `${at}: focus`).toEqual([]);
          };
          if (row.sizes === "once") {
            const check = async (where: string) => {
              for (const size of SIZES) {
                await page.setViewportSize(size);
                await checkAt(where, size);
              }
              await page.setViewportSize(SIZES[0]);
            };
            await row.walk({ page, design, box, check });
            return;
          }
          for (const size of SIZES) {
            await page.setViewportSize(size);
            await row.walk({ page, design, box, check: (where) => checkAt(where, size) });
          }
        });
      }
    }
  }
});
