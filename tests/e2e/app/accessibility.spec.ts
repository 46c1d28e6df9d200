// The landed screens of both designs under axe-core's WCAG 2.1 A and AA rules, inside the whole
// program against the fake box: the kiosk, each login step, the shell, chat with an answer in the
// light and the dark look, the studio and the dialogs. A critical or serious finding fails; the
// message lists each rule with the elements it found, so the fault can be read off the report.
import type { BrowserContext, Page } from "@playwright/test";
import { createRequire } from "node:module";
import { startFakeBox, type FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect, test } from "../fixtures";

const AXE_SCRIPT = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
const WCAG_21_AA = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];

interface Finding {
  id: string;
  impact: string | null;
  help: string;
  nodes: { target: string[]; html: string; summary: string }[];
}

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
        nodes: { target: string[]; html: string; failureSummary?: string }[];
      }[];
    }>;
  };
};

/** The page's critical and serious findings, one line per rule and element. */
async function seriousFindings(page: Page): Promise<string[]> {
  // Fades and slides end first: a text caught halfway through its fade-in reads as low contrast.
  // Endless animations (spinners, the orb's pulse) are left running.
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => Number.isFinite(a.effect?.getComputedTiming().endTime ?? Infinity))
        .map((a) => a.finished.catch(() => undefined)),
    ),
  );
  await page.waitForTimeout(100);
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
      })),
    }));
  }, WCAG_21_AA);
  return findings
    .filter((f) => f.impact === "critical" || f.impact === "serious")
    .flatMap((f) =>
      f.nodes.map(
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
