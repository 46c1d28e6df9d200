// The classic notifications panel with thousands of notifications, in the whole program against
// the fake box: only a window of rows is drawn, yet the screen reader hears the whole count, Tab
// walks past the drawn rows, and a row opened, scrolled away and back is still open.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { fillScreen } from "../../fakebox/fill";
import { openClassicChat } from "../chat/classicChat";
import { tabPastDrawnRows } from "../drawnRows";
import { expect, test } from "../fixtures";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

test("3,000 notifications: a window of rows, the whole count, Tab past the window, an open row kept", async ({
  context,
  host,
}) => {
  test.setTimeout(90_000);
  fillScreen(box, "notifications", 3_000);
  const main = await openClassicChat(context, host, box);
  await main.getByRole("button", { name: "Notificaciones" }).click();
  const panel = main.getByRole("dialog", { name: "Notificaciones" });
  const rows = panel.getByRole("listitem").filter({ has: main.getByRole("button") });
  await expect(panel).toContainText("3000 sin leer");
  await expect(rows.first()).toHaveAttribute("aria-setsize", "3000");
  expect(await rows.count()).toBeLessThan(60);

  // The first row opened from the keyboard (and so read), then the list scrolled to its end and
  // back.
  const first = rows.first().getByRole("button");
  await first.focus();
  await main.keyboard.press("Enter");
  await expect(first).toHaveAttribute("aria-expanded", "true");
  await expect(panel).toContainText("2999 sin leer");
  const scroller = panel.locator(".overflow-y-auto");
  await scroller.evaluate((el) => (el.scrollTop = el.scrollHeight));
  await expect(rows.last()).toHaveAttribute("aria-posinset", "3000");
  await scroller.evaluate((el) => (el.scrollTop = 0));
  await expect(rows.first()).toHaveAttribute("aria-posinset", "1");
  await expect(rows.first().getByRole("button")).toHaveAttribute("aria-expanded", "true");

  // Tab from the last drawn row reaches rows that were not drawn when it started.
  const { from, to } = await tabPastDrawnRows(main, panel, 10);
  expect(to).toBe(from + 10);
});
