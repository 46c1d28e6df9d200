// A conversation of hundreds of messages in both designs: once paged in past a few hundred only
// the messages near the view are drawn, each older page leaves the message the reader looks at
// where it was (also on the page that turns the list from whole to windowed), the set still counts
// every message, an answer is followed to its end, and a reasoning opened in a bubble stays open
// after the bubble was scrolled far away and back.
import type { Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { chatLine, seedConversation } from "../../fakebox/routes/chat";
import { expect, test } from "../fixtures";
import { scrollList } from "../shell/longListTools";
import { openClassicChat } from "./classicChat";
import { openV3Chat } from "./v3Chat";

const COUNT = 320;

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

/** Messages of uneven heights, so a guessed height is seldom the real one. */
const content = (n: number) =>
  n % 5 === 0
    ? `respuesta ${n}\n\n${Array.from({ length: 1 + (n % 7) }, (_, i) => `- punto ${i}`).join("\n")}`
    : `mensaje ${n}`;

/** The set size the drawn messages announce (what is loaded), and how many are drawn. */
const listState = (main: Page) =>
  main.getByTestId("messages").evaluate((list) => {
    const rows = [...list.querySelectorAll(":scope > li[data-vkey]")];
    return { loaded: Number(rows[0]?.getAttribute("aria-setsize") ?? 0), drawn: rows.length };
  });

/**
 * Goes to the top, so the next older page is asked for; gives the message at the top once the
 * list has drawn what is there (the older page is held back until then).
 */
const toTop = (main: Page) =>
  main.evaluate(async () => {
    const scroller = document.querySelector<HTMLElement>('[data-testid="chat-scroller"]');
    if (!scroller) throw new Error("no scroller");
    scroller.scrollTop = 0;
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    const top = scroller.getBoundingClientRect().top;
    const first = [
      ...scroller.querySelectorAll<HTMLElement>('[data-testid="messages"] > li[data-vkey]'),
    ].find((li) => li.getBoundingClientRect().bottom > top);
    if (!first) throw new Error("no message drawn");
    return { key: first.dataset.vkey ?? "", top: first.getBoundingClientRect().top };
  });

const topOf = (main: Page, key: string) =>
  main.evaluate((k) => {
    const li = document.querySelector(`[data-testid="messages"] > li[data-vkey="${k}"]`);
    return li ? li.getBoundingClientRect().top : Number.NaN;
  }, key);

for (const [design, open] of [
  ["classic", openClassicChat],
  ["v3", openV3Chat],
] as const) {
  test(`${design}: a conversation paged in past a few hundred messages draws those near the view and keeps the reader's place`, async ({
    context,
    host,
  }) => {
    test.setTimeout(180_000);
    seedConversation(box, COUNT, { title: "Muy larga", content });
    const main = await open(context, host, box);
    await main.route(/before_id=/, async (route) => {
      await new Promise((done) => setTimeout(done, 300));
      await route.continue();
    });
    await main.getByRole("button", { name: /^Muy larga/ }).click();
    await expect.poll(async () => (await listState(main)).loaded).toBe(40);

    for (let loaded = 40; loaded < COUNT; loaded += 40) {
      const before = await toTop(main);
      await expect.poll(async () => (await listState(main)).loaded).toBe(loaded + 40);
      // The new page comes in a slice a frame; the place must hold through all of them.
      await main.evaluate(
        () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
      );
      const after = await topOf(main, before.key);
      expect(Math.abs(after - before.top), `${loaded + 40} loaded`).toBeLessThanOrEqual(2);
    }
    const { drawn } = await listState(main);
    expect(drawn).toBeGreaterThan(0);
    expect(drawn).toBeLessThan(80);
    await toTop(main);
    await expect(main.getByText("mensaje 1", { exact: true })).toBeInViewport();

    // An answer at the end is followed as it streams, and the message box keeps the keyboard.
    await scrollList(main.getByTestId("messages"), "end");
    box.script("POST", "chat/stream", {
      chunks: Array.from({ length: 60 }, (_, i) =>
        chatLine({ type: "text", content: i === 59 ? "\n\nfin de la respuesta" : `p${i}\n\n` }),
      ),
      chunkDelayMs: 10,
    });
    const input = main.getByRole("textbox", { name: "Mensaje" });
    await input.fill("Una más");
    await input.press("Enter");
    await expect(main.getByText("fin de la respuesta")).toBeInViewport();
    await expect(input).toBeEnabled();
    const last = main.getByTestId("messages").locator(":scope > li").last();
    await expect(last).toHaveAttribute("aria-posinset", String(COUNT + 2));
    await expect(last).toHaveAttribute("aria-setsize", String(COUNT + 2));
  });
}

for (const [design, open] of [
  ["classic", openClassicChat],
  ["v3", openV3Chat],
] as const) {
  test(`${design}: a reasoning opened in a long conversation is still open after its bubble was scrolled far away`, async ({
    context,
    host,
  }) => {
    test.setTimeout(120_000);
    seedConversation(box, COUNT, {
      title: "Con razonamiento",
      content: (n) =>
        n === COUNT ? "<think>razono sobre el final</think>la última respuesta" : content(n),
    });
    const main = await open(context, host, box);
    await main.getByRole("button", { name: /^Con razonamiento/ }).click();
    await expect.poll(async () => (await listState(main)).loaded).toBe(40);
    for (let loaded = 40; loaded < 240; loaded += 40) {
      await toTop(main);
      await expect.poll(async () => (await listState(main)).loaded).toBe(loaded + 40);
    }
    await scrollList(main.getByTestId("messages"), "end");
    const answer = main
      .getByTestId("messages")
      .locator(":scope > li", { hasText: "la última respuesta" });
    await answer.getByRole("button", { name: /Razonamiento/ }).click();
    await expect(answer.getByText("razono sobre el final")).toBeVisible();

    // Away from the bubble (a focused one stays drawn) and far up, where it is not drawn.
    await main.getByRole("textbox", { name: "Mensaje" }).focus();
    await scrollList(main.getByTestId("messages"), 0);
    await expect(answer).toHaveCount(0);
    await scrollList(main.getByTestId("messages"), "end");
    await expect(answer.getByText("razono sobre el final")).toBeVisible();
    await expect(answer.getByRole("button", { name: /Razonamiento/ })).toHaveAttribute(
      "aria-expanded",
      "true",
    );
  });
}
