// The page's entry in Chromium under the fake host: which window renders what from its first
// paint, which windows talk to the box, and the desktop bridges armed once in the main window.
import type { BrowserContext, Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { APP_PAGE, expect, test } from "../fixtures";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

/**
 * Points every page of the context at the fake box (as a paired box) and records, from before the
 * page's own script runs, whether the root ever got content.
 */
async function watchPages(context: BrowserContext) {
  await context.addInitScript((base) => {
    window.localStorage.setItem("_mesh_base", base);
    const page = window as unknown as { rootFilled: boolean };
    page.rootFilled = false;
    new MutationObserver(() => {
      const root = document.getElementById("root");
      if (root && root.childNodes.length > 0) page.rootFilled = true;
    }).observe(document, { childList: true, subtree: true });
  }, box.url);
}

const rootFilled = (page: Page) =>
  page.evaluate(() => (window as unknown as { rootFilled: boolean }).rootFilled);

/** Waits until the page has run its script and its effects, then for the box to have heard it. */
async function settle(page: Page) {
  await page.waitForLoadState("load");
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
}

test("the island renders its empty route, click-through, the stage its waiting viewer, and neither asks the box", async ({
  context,
  host,
}) => {
  await watchPages(context);
  const windows: Array<[string, Page]> = [
    ["plain #island", await context.newPage()],
    ["plain #stage", await context.newPage()],
    ["island label", await host.openWindow("island", APP_PAGE)],
    ["stage label", await host.openWindow("stage", APP_PAGE)],
  ];
  const [plainIsland, plainStage] = [windows[0][1], windows[1][1]];
  await plainIsland.goto(`${APP_PAGE}#island`);
  await plainStage.goto(`${APP_PAGE}#stage`);
  // The stage's viewer is drawn from the start and waits for a file; the island draws nothing
  // until it has something to show.
  for (const [name, window] of windows) {
    await settle(window);
    expect(await rootFilled(window), name).toBe(name.includes("stage"));
  }
  expect(box.log).toEqual([]);
  expect(host.callsTo("shell.window.set_ignore_cursor_events")).toEqual([
    { window: "island", name: "shell.window.set_ignore_cursor_events", args: { ignore: true } },
  ]);
});

test("the main window arms each desktop bridge once and shows the app", async ({
  context,
  host,
}) => {
  await watchPages(context);
  host.pendingFile = { path: "/home/ana/informe.pdf", name: "informe.pdf", action: "attach" };
  await context.addInitScript(() => {
    const page = window as unknown as { hotkeys: number };
    page.hotkeys = 0;
    window.addEventListener("desktop-hotkey-mic", () => (page.hotkeys += 1));
  });
  const main = await host.openWindow("main", APP_PAGE);
  await expect(main.getByRole("button", { name: "Herramientas rápidas" })).toBeVisible();

  host.emit("desktop:hotkey-mic");
  host.emit("desktop:hotkey-mic");
  await host.delivered();
  expect(await main.evaluate(() => (window as unknown as { hotkeys: number }).hotkeys)).toBe(2);
  expect(host.callsTo("desktop_take_pending_file")).toHaveLength(1);
  await main.keyboard.press("F11");
  await expect.poll(() => host.callsTo("desktop_toggle_fullscreen").length).toBe(1);
  // The main window's boot is what reaches the box.
  expect(box.requests("GET", "auth/status").length).toBeGreaterThan(0);
});

test("a plain browser shows the main app without any host", async ({ context, page }) => {
  await watchPages(context);
  await page.goto(APP_PAGE);
  await expect(page.getByRole("button", { name: "Herramientas rápidas" })).toBeVisible();
  expect(await page.evaluate(() => "__VELMORA_BRIDGE__" in window)).toBe(false);
});
