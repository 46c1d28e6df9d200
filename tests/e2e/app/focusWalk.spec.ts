// Keyboard walks through the actions that remove or replace the focused control, and through the
// dialogs and panels: after each step the focus must be inside the part of the page named for it,
// never on the body, or the next Tab would start again from the top of the window.
import type { Locator, Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { seedAlarm, seedPending } from "../../fakebox/routes/organiser";
import { voiceControls } from "../../fakebox/routes/voice";
import { storeSignedIn } from "../chat/v3Chat";
import { APP_PAGE, expect, test } from "../fixtures";

type Design = "classic" | "v3";

interface Walk {
  design: Design;
  /** What the step does, as the test's name. */
  name: string;
  /** What the box holds before the window opens. */
  seed?(box: FakeBox): void;
  /** Opens the screen and puts the focus where the step starts; returns nothing. */
  open(page: Page): Promise<void>;
  /** The step itself, by keyboard. */
  act(page: Page): Promise<void>;
  /** Where the focus must be afterwards: inside this element (or on it). */
  lands(page: Page): Locator;
}

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  voiceControls(box).rem.status = 404;
});

test.afterEach(async () => {
  await box.stop();
});

const nav = (page: Page, design: Design) =>
  design === "v3"
    ? page.getByRole("navigation", { name: "Navegación" })
    : page.getByRole("complementary", { name: "Barra lateral" });

/** Opens a tab from the navigation by its label. */
async function openTab(page: Page, design: Design, label: RegExp) {
  await nav(page, design).getByRole("button", { name: label }).click();
}

/** Focuses `target` and presses Enter on it, as a keyboard user would. */
async function pressOn(target: Locator, key = "Enter") {
  await target.focus();
  await expect(target).toBeFocused();
  await target.press(key);
}

/** What holds the focus, for the failure message: the body or the element's tag and name. */
function describeFocus(page: Page): Promise<string> {
  return page.evaluate(() => {
    const el = document.activeElement;
    if (!el || el === document.body) return "the body";
    const name = el.getAttribute("aria-label") ?? el.textContent?.trim().slice(0, 40) ?? "";
    return `<${el.tagName.toLowerCase()}> «${name}»`;
  });
}

async function expectFocusIn(page: Page, region: Locator) {
  await expect
    .poll(
      async () => {
        const inside = await region
          .first()
          .evaluate((el) => {
            const active = document.activeElement;
            return !!active && active !== document.body && el.contains(active);
          })
          .catch(() => false);
        return inside ? "inside" : await describeFocus(page);
      },
      { timeout: 5_000 },
    )
    .toBe("inside");
}

const pendingRows = (page: Page) => page.locator(".pend-list");

const ANA = "p-ana";
const HOUR = 3_600_000;
const later = (ms: number) => new Date(Date.now() + ms).toISOString();

function seedAlarms(box: FakeBox) {
  seedAlarm(box, ANA, { label: "Despertar", scheduled_at: later(20 * HOUR) });
  seedAlarm(box, ANA, { label: "Regar", scheduled_at: later(30 * HOUR) });
  seedAlarm(box, ANA, { label: "Sacar la ropa", scheduled_at: later(-HOUR), is_active: false });
}

function seedPendings(box: FakeBox) {
  for (const title of ["Pagar la luz", "Llamar a Luis", "Factura de marzo"])
    seedPending(box, ANA, { source: "item", kind: "reminder", title, who: "Ana" });
}

const WALKS: Walk[] = [
  {
    design: "v3",
    name: "Escape closes the Ctrl+K palette and gives the focus back to where it was",
    open: async (page) => {
      await pressOn(nav(page, "v3").getByRole("button", { name: /^Pendientes/ }), "Control+k");
      await expect(page.getByRole("dialog", { name: "Buscar en tu nube" })).toBeVisible();
      await expect(page.getByRole("dialog").getByRole("textbox")).toBeFocused();
    },
    act: async (page) => {
      await page.keyboard.press("Escape");
      await expect(page.getByRole("dialog", { name: "Buscar en tu nube" })).toBeHidden();
    },
    lands: (page) => nav(page, "v3").getByRole("button", { name: /^Pendientes/ }),
  },
  {
    design: "v3",
    name: "Tab stays inside the Ctrl+K palette",
    open: async (page) => {
      await page.keyboard.press("Control+k");
      await expect(page.getByRole("dialog", { name: "Buscar en tu nube" })).toBeVisible();
    },
    act: async (page) => {
      await expect(page.getByRole("dialog").getByRole("textbox")).toBeFocused();
      await page.keyboard.press("Tab");
    },
    lands: (page) => page.getByRole("dialog", { name: "Buscar en tu nube" }),
  },
  {
    design: "v3",
    name: "«Listo» on a pending item moves the focus to the next one",
    seed: seedPendings,
    open: async (page) => {
      await openTab(page, "v3", /^Pendientes/);
      await expect(pendingRows(page).getByRole("button", { name: "Listo" }).first()).toBeVisible();
      await pendingRows(page).getByRole("button", { name: "Listo" }).first().focus();
    },
    act: async (page) => {
      await page.keyboard.press("Enter");
    },
    lands: (page) => pendingRows(page),
  },
  {
    design: "classic",
    name: "switching an alarm keeps the focus on its switch",
    seed: seedAlarms,
    open: async (page) => {
      await openTab(page, "classic", /^Alarmas/);
      await page.locator("[data-alarm]", { hasText: "Despertar" }).getByRole("switch").focus();
    },
    act: async (page) => {
      await page.keyboard.press("Enter");
    },
    lands: (page) => page.locator("[data-alarm]", { hasText: "Despertar" }).getByRole("switch"),
  },
];

for (const walk of WALKS) {
  test(`${walk.design}: ${walk.name}`, async ({ context, host }) => {
    walk.seed?.(box);
    await storeSignedIn(context, box, walk.design === "v3" ? { ui_v3: "1" } : {});
    const page = await host.openWindow("main", APP_PAGE);
    await expect(nav(page, walk.design)).toBeVisible();
    await walk.open(page);
    await walk.act(page);
    await expectFocusIn(page, walk.lands(page));
  });
}
