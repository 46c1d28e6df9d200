// The desktop agent's questions inside the whole program in Chromium, signed in as Ana against the
// fake box: the v3 card's countdown under Playwright's clock, its keys and focus, and what the box
// and the host hear for each answer.
import type { BrowserContext, Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { desktopControls } from "../../fakebox/routes/desktop";
import type { BrowserFakeHost } from "../../fake-host";
import { openV3Chat } from "../chat/v3Chat";
import { expect, test } from "../fixtures";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

function fromTelegram(id: string, url = "https://www.example.com/noticias") {
  return {
    type: "action_command",
    command: {
      id,
      verb: "open_url",
      args: { url },
      origin: { channel: "telegram" },
      from_user: true,
      said: "abre las noticias",
    },
  };
}

const reasons = (id: string) =>
  desktopControls(box)
    .acks.filter((ack) => ack.command_id === id)
    .map((ack) => ack.reason);

async function openSignedIn(context: BrowserContext, host: BrowserFakeHost): Promise<Page> {
  const main = await openV3Chat(context, host, box);
  await expect
    .poll(() => box.sockets().filter((s) => s.open && s.profileId === "p-ana").length)
    .toBeGreaterThan(0);
  return main;
}

test("the card counts down the 30 s with its bar and is gone when they run out", async ({
  context,
  host,
}) => {
  await context.clock.install({ time: new Date("2026-12-16T09:00:00Z").getTime() });
  const main = await openSignedIn(context, host);
  // Paused, so the seconds read are the ones the clock was moved to.
  await main.clock.pauseAt((await main.evaluate(() => Date.now())) + 1_000);
  box.notify(fromTelegram("cd-1"), "p-ana");
  const card = main.getByRole("alertdialog", { name: "Velmora quiere abrir un enlace" });
  await expect(card).toBeVisible();
  await expect.poll(() => reasons("cd-1")).toEqual(["confirm_pending"]);
  const bar = card.getByRole("progressbar");

  await main.clock.runFor(100);
  await expect(card.getByText("Si no contestas en 30 s, no lo abro.")).toBeVisible();
  await main.clock.runFor(15_000);
  await expect(card.getByText("Si no contestas en 15 s, no lo abro.")).toBeVisible();
  await expect(bar).toHaveAttribute("aria-valuenow", "50");
  await main.clock.runFor(14_700);
  await expect(card.getByText("Si no contestas en 1 s, no lo abro.")).toBeVisible();
  await expect(bar).toHaveAttribute("aria-valuenow", "1");

  await main.clock.runFor(200);
  await expect(card).toHaveCount(0);
  await expect.poll(() => reasons("cd-1")).toEqual(["confirm_pending", "confirm_timeout"]);
  expect(host.callsTo("desktop_open_url")).toEqual([]);
});

test("the card is answered by keys: focus on «No», Tab stays inside, Escape refuses, «Permitir siempre» remembers", async ({
  context,
  host,
}) => {
  const main = await openSignedIn(context, host);
  const input = main.getByRole("textbox", { name: "Mensaje" });
  await input.focus();

  box.notify(fromTelegram("kb-1"), "p-ana");
  const card = main.getByRole("alertdialog");
  const no = card.getByRole("button", { name: "No" });
  const allow = card.getByRole("button", { name: "Permitir", exact: true });
  const always = card.getByRole("switch", {
    name: "Permitir siempre este sitio desde Telegram · 30 días",
  });
  await expect(no).toBeFocused();
  await expect(card).toContainText("Desde Telegram: «abre las noticias»");
  await expect(card).toContainText("www.example.com/noticias");
  await main.keyboard.press("Tab");
  await expect(allow).toBeFocused();
  await main.keyboard.press("Tab");
  await expect(always).toBeFocused();
  await main.keyboard.press("Shift+Tab");
  await expect(allow).toBeFocused();
  await main.keyboard.press("Escape");
  await expect(card).toHaveCount(0);
  await expect(input).toBeFocused();
  await expect.poll(() => reasons("kb-1")).toEqual(["confirm_pending", "user_declined"]);

  box.notify(fromTelegram("kb-2"), "p-ana");
  await expect(no).toBeFocused();
  await main.keyboard.press("Shift+Tab");
  await expect(always).toBeFocused();
  await main.keyboard.press("Space");
  await expect(always).toHaveAttribute("aria-checked", "true");
  await main.keyboard.press("Tab");
  await main.keyboard.press("Tab");
  const allowAlways = card.getByRole("button", { name: "Permitir siempre" });
  await expect(allowAlways).toBeFocused();
  await main.keyboard.press("Enter");
  await expect(card).toHaveCount(0);
  await expect.poll(() => reasons("kb-2")).toEqual(["confirm_pending", "accepted"]);
  expect(host.callsTo("desktop_open_url").map((c) => c.args)).toEqual([
    { url: "https://www.example.com/noticias" },
  ]);

  // Remembered: another page of the same site from Telegram goes without asking.
  box.notify(fromTelegram("kb-3", "https://example.com/otra"), "p-ana");
  await expect.poll(() => reasons("kb-3")).toEqual(["accepted"]);

  await main.getByRole("button", { name: /^Ana/ }).click();
  await main.getByRole("menuitem", { name: "Esta computadora" }).click();
  const panel = main.getByRole("dialog", { name: "Esta computadora" });
  await expect(panel.getByText("Abrir example.com")).toBeVisible();
  await expect(panel.getByText("desde Telegram · vence en 30 días")).toBeVisible();
  await panel.getByRole("button", { name: "Quitar" }).click();
  await expect(main.getByText("Quité «example.com»: la próxima vez te pregunto")).toBeVisible();
  await main.getByRole("button", { name: "Deshacer" }).click();
  await expect(panel.getByText("Abrir example.com")).toBeVisible();
});
