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

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

/** Scrolls the element that scrolls `list` to `to` (a fraction of its height, or "end"). */
async function scrollTo(list: Locator, to: number | "end") {
  await list.evaluate((el, where) => {
    let at = el.parentElement;
    while (at && !/(auto|scroll)/.test(getComputedStyle(at).overflowY)) at = at.parentElement;
    const scroller = at ?? document.documentElement;
    scroller.scrollTop = where === "end" ? scroller.scrollHeight : scroller.scrollHeight * where;
  }, to);
}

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
  const list = (main: Page) => main.getByRole("list").filter({ has: main.getByRole("listitem", { name: /^Agente Agente/ }) });

  test("draws a window and tells the screen reader the whole count", async ({ context, host }) => {
    const filled = fillScreen(box, "agents", 10_000, { nameLength: 255 });
    const { main, errors } = await openClassicAgents(context, host, box);
    const cards = list(main).getByRole("listitem");
    await expect(cards.first()).toHaveAttribute("aria-setsize", "10000");
    expect(await cards.count()).toBeLessThan(120);
    await scrollTo(list(main), "end");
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
    await cards.nth(drawn - 1).getByRole("button", { name: /^Eliminar/ }).focus();
    for (let i = 0; i < 5 * 3; i += 1) await main.keyboard.press("Tab");
    const focusedAt = () =>
      main.evaluate(() =>
        Number(document.activeElement?.closest("[aria-posinset]")?.getAttribute("aria-posinset")),
      );
    expect(await focusedAt()).toBeGreaterThan(drawn);
    const held = await focusedAt();
    await scrollTo(list(main), "end");
    await expect(main.getByRole("listitem", { name: /Agente 10000$/ })).toBeVisible();
    expect(await focusedAt()).toBe(held);
    await main.keyboard.press("Tab");
    expect(await focusedAt()).toBeGreaterThanOrEqual(held);
  });

  test("an agent the box adds above keeps the reader's place", async ({ context, host }) => {
    fillScreen(box, "agents", 10_000);
    const { main } = await openClassicAgents(context, host, box);
    const cards = list(main).getByRole("listitem");
    await expect(cards.first()).toBeVisible();
    await scrollTo(list(main), 0.5);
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
