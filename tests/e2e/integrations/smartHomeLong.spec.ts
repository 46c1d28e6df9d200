// "Mi Hogar" with thousands of devices in the classic design: each room draws only the cards near
// the screen, yet tells the screen reader its whole count, Tab walks past the drawn cards, and a
// card being renamed keeps its text while the page scrolls away from it and back. Scrolled through
// in one go, every device comes on screen drawn, rooms the view has left behind let go of their
// cards and the page keeps its height.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { fillScreen } from "../../fakebox/fill";
import { smartHomeControls } from "../../fakebox/routes/smartHome";
import { tabPastDrawnRows } from "../drawnRows";
import { expect, test } from "../fixtures";
import { openSignedIn } from "./openIntegrations";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

test("3,000 devices in 20 rooms: a window of cards, whole counts, Tab past the window, a rename kept", async ({
  context,
  host,
}) => {
  test.setTimeout(90_000);
  fillScreen(box, "devices", 3_000);
  const main = await openSignedIn(context, host, box, "classic");
  await main
    .getByRole("complementary", { name: "Barra lateral" })
    .getByRole("button", { name: /^Mi Hogar/ })
    .click();
  const page = main.getByRole("region", { name: "Mi Hogar" });
  const room = page.getByRole("region", { name: "Cuarto 1", exact: true });
  const cards = room.getByRole("article");
  await expect(cards.first()).toHaveAttribute("aria-setsize", "150");
  // Rooms far below the view draw no card at all, not a first few each.
  expect(await page.getByRole("article").count()).toBeLessThan(100);

  // A rename started on the first card, then the page scrolled to the end and back.
  const first = cards.first();
  await first.getByTitle("Click para renombrar").click();
  await first.getByRole("textbox", { name: "Nombre" }).fill("Foco de la entrada");
  await page.evaluate((el) => (el.scrollTop = el.scrollHeight));
  const last = page.getByRole("region", { name: "Cuarto 20" }).getByRole("article").last();
  await expect(last).toHaveAttribute("aria-posinset", "150");
  await page.evaluate((el) => (el.scrollTop = 0));
  await expect(cards.first().getByRole("textbox", { name: "Nombre" })).toHaveValue(
    "Foco de la entrada",
  );
  await main.keyboard.press("Escape");

  // Tab from the last drawn card of the first room reaches cards that were not drawn.
  const { from, to } = await tabPastDrawnRows(main, room, 40);
  expect(to).toBeGreaterThan(from);
});

for (const lit of [false, true]) {
  test(`3,000 devices ${lit ? "lit" : "switched off"}, scrolled through a screen a frame: every one shown, rooms left behind draw nothing, the height holds`, async ({
    context,
    host,
  }) => {
    test.setTimeout(90_000);
    fillScreen(box, "devices", 3_000);
    if (lit) for (const device of smartHomeControls(box).devices) device.state = "on";
    const main = await openSignedIn(context, host, box, "classic");
    await main.setViewportSize({ width: 1280, height: 800 });
    await main
      .getByRole("complementary", { name: "Barra lateral" })
      .getByRole("button", { name: /^Mi Hogar/ })
      .click();
    const page = main.getByRole("region", { name: "Mi Hogar" });
    await expect(page.getByRole("article").first()).toBeVisible();
    // No pause on the way, as a long fling or a held key scrolls: a pause would let every room
    // catch up on its own.
    const { frames, shown } = await page.evaluate(async (el) => {
      const seen: { cards: number; rooms: number; height: number }[] = [];
      // Every card that has been on screen, by room and place.
      const onScreen = new Set<string>();
      const look = () => {
        const view = el.getBoundingClientRect();
        for (const card of el.querySelectorAll("article")) {
          const at = card.getBoundingClientRect();
          if (at.bottom <= view.top || at.top >= view.bottom) continue;
          const room = card.closest("section[aria-label]")?.getAttribute("aria-label");
          onScreen.add(`${room} ${card.getAttribute("aria-posinset")}`);
        }
      };
      const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      look();
      for (let steps = 0, last = -1; steps < 2_000 && el.scrollTop !== last; steps += 1) {
        last = el.scrollTop;
        el.scrollTop += el.clientHeight;
        await frame();
        look();
        const rooms = [...el.querySelectorAll("section[aria-label]")].filter((room) =>
          room.querySelector("article"),
        );
        seen.push({
          cards: el.querySelectorAll("article").length,
          rooms: rooms.length,
          height: el.scrollHeight,
        });
      }
      return { frames: seen, shown: onScreen.size };
    });
    // Paging down a screen at a time shows every device on the way, none left a blank.
    expect(shown).toBe(3_000);
    expect(frames.length).toBeGreaterThan(100);
    await expect(
      page.getByRole("region", { name: "Cuarto 20" }).getByRole("article").last(),
    ).toHaveAttribute("aria-posinset", "150");
    // A room is a good many screens long: at most the one in view and its two neighbours have cards.
    expect(Math.max(...frames.map((f) => f.rooms))).toBeLessThanOrEqual(3);
    expect(Math.max(...frames.map((f) => f.cards))).toBeLessThan(80);
    // The cards are drawn as tall as they were thought to be, lit or not, so the scrollbar stays put.
    const heights = frames.map((f) => f.height);
    expect(Math.max(...heights) - Math.min(...heights)).toBeLessThan(50);
  });
}
