// Long lists in Chromium against the fake box filled with thousands of things: only a window of
// rows is drawn, yet the keyboard reaches every row, the screen reader hears the whole count, a
// selection survives a scroll there and back, and rows the box adds above keep the reader's place.
import type { Locator, Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { fillScreen } from "../../fakebox/fill";
import { seedFlatAgent } from "../../fakebox/routes/agentsClassic";
import { agentsControls } from "../../fakebox/routes/agents";
import { expect, test } from "../fixtures";
import { openClassicAgents } from "../agents/openAgents";
import { openAgentsV3 } from "../agents/openAgentsV3";
import { openFiles } from "../files/openFiles";
import { openSignedIn } from "../integrations/openIntegrations";
import { scrollList } from "./longListTools";

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

/** The first row wholly inside the viewport, and how far down the viewport its top is. */
async function firstRowOnScreen(rows: Locator) {
  return rows.evaluateAll((els) => {
    const top = Math.max(0, els[0]?.parentElement?.parentElement?.getBoundingClientRect().top ?? 0);
    for (const el of els) {
      const box = el.getBoundingClientRect();
      if (box.top >= top && box.bottom <= window.innerHeight)
        return { label: el.getAttribute("aria-label"), top: Math.round(box.top) };
    }
    return null;
  });
}

test.describe("classic agents, 10,000 cards", () => {
  const list = (main: Page) =>
    main.getByRole("list").filter({ has: main.getByRole("listitem", { name: /^Agente Agente/ }) });

  test("draws a window and tells the screen reader the whole count", async ({ context, host }) => {
    const filled = fillScreen(box, "agents", 10_000, { nameLength: 255 });
    const { main, errors } = await openClassicAgents(context, host, box);
    const cards = list(main).getByRole("listitem");
    await expect(cards.first()).toHaveAttribute("aria-setsize", "10000");
    expect(await cards.count()).toBeLessThan(120);
    await scrollList(list(main), "end");
    const last = main.getByRole("listitem", { name: `Agente ${filled.last}` });
    await expect(last).toBeVisible();
    await expect(last).toHaveAttribute("aria-posinset", "10000");
    expect(await cards.count()).toBeLessThan(120);
    expect(errors).toEqual([]);
  });

  test("Tab walks past the drawn window, and the focused card stays while scrolled away", async ({
    context,
    host,
  }) => {
    fillScreen(box, "agents", 10_000);
    const { main } = await openClassicAgents(context, host, box);
    const cards = list(main).getByRole("listitem");
    await expect(cards.first()).toBeVisible();
    const drawn = await cards.count();
    // The last drawn card's delete button, then Tab: the next card is drawn and takes the focus.
    await cards
      .nth(drawn - 1)
      .getByRole("button", { name: /^Eliminar/ })
      .focus();
    for (let i = 0; i < 5 * 3; i += 1) await main.keyboard.press("Tab");
    const focusedAt = () =>
      main.evaluate(() =>
        Number(document.activeElement?.closest("[aria-posinset]")?.getAttribute("aria-posinset")),
      );
    expect(await focusedAt()).toBeGreaterThan(drawn);
    const held = await focusedAt();
    await scrollList(list(main), "end");
    await expect(main.getByRole("listitem", { name: /Agente 10000$/ })).toBeVisible();
    expect(await focusedAt()).toBe(held);
    await main.keyboard.press("Tab");
    expect(await focusedAt()).toBeGreaterThanOrEqual(held);
  });

  test("a resize from 1,280 to 700 px wide mid-scroll still draws the cards in view", async ({
    context,
    host,
  }) => {
    fillScreen(box, "agents", 10_000);
    const { main } = await openClassicAgents(context, host, box);
    await main.setViewportSize({ width: 1280, height: 900 });
    const cards = list(main).getByRole("listitem");
    await expect(cards.first()).toBeVisible();
    await scrollList(list(main), 0.5);
    await expect.poll(() => firstRowOnScreen(cards)).not.toBeNull();
    await main.setViewportSize({ width: 700, height: 900 });
    // One column now: the cards on screen are drawn, in order, with no gap in their places.
    await expect.poll(() => firstRowOnScreen(cards)).not.toBeNull();
    const places = await cards.evaluateAll((els) =>
      els.map((el) => Number(el.getAttribute("aria-posinset"))),
    );
    expect(places).toEqual(places.map((_, i) => places[0] + i));
  });

  test("an agent the box adds above keeps the reader's place", async ({ context, host }) => {
    fillScreen(box, "agents", 10_000);
    const { main } = await openClassicAgents(context, host, box);
    const cards = list(main).getByRole("listitem");
    await expect(cards.first()).toBeVisible();
    await scrollList(list(main), 0.5);
    await expect.poll(() => firstRowOnScreen(cards)).not.toBeNull();
    const before = await firstRowOnScreen(cards);
    const later = new Date(box.clock.now() + 60_000).toISOString();
    for (let i = 0; i < 3; i += 1)
      seedFlatAgent(box, agentsControls(box), {
        id: `nuevo-${i}`,
        name: `Nuevo ${i}`,
        created_at: later,
      });
    // Not a click: that would scroll the button into view first.
    await main.getByRole("button", { name: "Actualizar" }).dispatchEvent("click");
    await expect(cards.first()).toHaveAttribute("aria-setsize", "10003");
    await expect.poll(() => firstRowOnScreen(cards)).toEqual(before);
  });
});

test("v3 agents, 10,000 cards: runs are read for the cards drawn, a few at a time", async ({
  context,
  host,
}) => {
  const filled = fillScreen(box, "agents", 10_000);
  const main = await openAgentsV3(context, host, box);
  const cards = main.getByRole("article");
  await expect(cards.first()).toHaveAttribute("aria-setsize", "10000");
  const drawn = await cards.count();
  expect(drawn).toBeLessThan(150);
  const runReads = () =>
    box.log.filter((r) => r.method === "GET" && /agents\/[^/]+\/runs$/.test(r.path)).length;
  await expect.poll(runReads).toBe(drawn);
  await scrollList(main.locator(".ag3-cards"), "end");
  await expect(main.getByRole("article", { name: filled.last })).toBeVisible();
  // The cards scrolled past in one jump were never asked for.
  await expect.poll(runReads).toBeLessThan(3 * drawn);
});

for (const design of ["classic", "v3"] as const) {
  test(`${design} files: a folder of 10,000 names of 255 characters opens as a window of rows`, async ({
    context,
    host,
  }) => {
    const filled = fillScreen(box, "files", 10_000, { nameLength: 255 });
    const main = await openFiles(context, host, box, design);
    await main
      .getByRole("button", { name: /^Otros/ })
      .first()
      .click();
    const list = main.getByRole("list", { name: design === "classic" ? "Archivos" : "Contenido" });
    const rows = list.getByRole("listitem");
    await expect(rows.first()).toHaveAttribute("aria-setsize", "10000");
    expect(await rows.count()).toBeLessThan(200);
    await scrollList(list, "end");
    await expect(list.getByText(filled.last)).toBeVisible();
    await expect(rows.last()).toHaveAttribute("aria-posinset", "10000");
  });
}

test("v3 favourites: 2,000 open as a window of rows, the last one reached at the end", async ({
  context,
  host,
}) => {
  const filled = fillScreen(box, "favorites", 2000);
  const main = await openFiles(context, host, box, "v3");
  await main.getByRole("button", { name: "Favoritos", exact: true }).click();
  const list = main.getByRole("region", { name: "Favoritos" }).getByRole("list");
  const rows = list.getByRole("listitem");
  await expect(rows.first()).toHaveAttribute("aria-setsize", "2000");
  await expect(rows.first()).toContainText(filled.first);
  expect(await rows.count()).toBeLessThan(120);
  await scrollList(list, "end");
  await expect(list.getByText(filled.last)).toBeVisible();
  await expect(rows.last()).toHaveAttribute("aria-posinset", "2000");
  expect(await rows.count()).toBeLessThan(120);
});

test("v3 memories: no memories show their empty text and no list; 10,000 keep an edit across a scroll", async ({
  context,
  host,
}) => {
  fillScreen(box, "memories", 0);
  const main = await openSignedIn(context, host, box, "v3");
  const nav = main.getByRole("navigation", { name: "Navegación" });
  await nav.getByRole("button", { name: /^Memoria/ }).click();
  await main.getByRole("tab", { name: /^Recuerdos/ }).click();
  await expect(
    main.getByText("Todavía no sé nada de ti. Escribe arriba lo primero."),
  ).toBeVisible();
  await expect(main.locator(".mem-list")).toHaveCount(0);

  fillScreen(box, "memories", 10_000);
  await nav.getByRole("button", { name: /^Inicio/ }).click();
  await nav.getByRole("button", { name: /^Memoria/ }).click();
  await main.getByRole("tab", { name: /^Recuerdos/ }).click();
  const list = main.locator(".mem-list");
  const rows = list.getByRole("listitem");
  await expect(rows.first()).toHaveAttribute("aria-setsize", "10000");
  const third = rows.nth(2);
  await third.getByRole("button", { name: "Editar" }).click();
  const editor = main.getByLabel("Editar recuerdo");
  await editor.fill("Me gusta el mole negro");
  await scrollList(list, "end");
  await expect(list.getByText("Recuerdo 10000")).toBeVisible();
  await scrollList(list, 0);
  await expect(editor).toHaveValue("Me gusta el mole negro");
});
