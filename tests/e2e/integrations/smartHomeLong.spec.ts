// "Mi Hogar" with thousands of devices in the classic design: each room draws only the cards near
// the screen, yet tells the screen reader its whole count, Tab walks past the drawn cards, and a
// card being renamed keeps its text while the page scrolls away from it and back.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { fillScreen } from "../../fakebox/fill";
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
