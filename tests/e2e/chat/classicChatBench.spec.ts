// How the classic chat page holds up in Chromium: a 30 KB Markdown answer streamed in 3,000
// chunks, and a conversation of 400 messages paged in and answered. Printed for the record and
// never asserted: the machine is shared.
import type { Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { chatLine, seedConversation } from "../../fakebox/routes/chat";
import { expect, test } from "../fixtures";
import { openClassicChat } from "./classicChat";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

/** About 30 KB of Markdown: headings, lists, emphasis, a table and code, cut into `count` pieces. */
function markdownPieces(count: number): string[] {
  const section = (n: number) =>
    `## Parte ${n}\n\nEsto es **importante** y esto _no tanto_, con \`código\` en línea.\n\n` +
    `- primer punto de la parte ${n}\n- segundo punto\n\n| a | b |\n| - | - |\n| ${n} | ${n * 2} |\n\n` +
    "```js\nconst x = 1;\n```\n\n";
  let text = "";
  for (let n = 1; text.length < 30_000; n += 1) text += section(n);
  const cut = (i: number) => Math.round((i * text.length) / count);
  return Array.from({ length: count }, (_, i) => text.slice(cut(i), cut(i + 1)));
}

interface Figures {
  totalMs: number;
  longestFrameMs: number;
}

/** Sends one message and measures, in the page, until the answer has finished. */
function timeAnswer(page: Page, text: string, answerIndex: number): Promise<Figures> {
  return page.evaluate(
    ([message, index]) =>
      new Promise<Figures>((resolve) => {
        const input = document.querySelector<HTMLTextAreaElement>('textarea[aria-label="Mensaje"]');
        if (!input) throw new Error("no input");
        const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value");
        setValue?.set?.call(input, message);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        let longest = 0;
        let last = performance.now();
        let running = true;
        const frame = (now: number) => {
          longest = Math.max(longest, now - last);
          last = now;
          if (running) requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
        const start = performance.now();
        const done = () => {
          const item = document.querySelectorAll('[data-testid="messages"] > li')[index];
          return item?.textContent?.includes("Escuchar") ?? false;
        };
        const observer = new MutationObserver(() => {
          if (!done()) return;
          observer.disconnect();
          running = false;
          resolve({ totalMs: performance.now() - start, longestFrameMs: longest });
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
        input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
      }),
    [text, answerIndex] as const,
  );
}

for (const [label, chunkDelayMs] of [
  ["in one burst", 0],
  ["paced 2 ms a chunk", 2],
] as const) {
  test(`a 30 KB Markdown answer in 3,000 chunks, ${label}`, async ({ context, host }) => {
    test.setTimeout(180_000);
    const pieces = markdownPieces(3_000);
    box.script("POST", "chat/stream", {
      chunks: pieces.map((content) => chatLine({ type: "text", content })),
      chunkDelayMs,
    });
    const main = await openClassicChat(context, host, box);
    const figures = await timeAnswer(main, "Escribe un informe largo", 1);
    await expect(main.getByRole("heading", { name: "Parte 1", exact: true })).toBeVisible();
    console.log(
      `[bench] classic chat, 30 KB Markdown in ${pieces.length} chunks ${label}: ` +
        `${figures.totalMs.toFixed(0)} ms in all, ` +
        `${(figures.totalMs / pieces.length).toFixed(2)} ms a chunk, ` +
        `longest frame ${figures.longestFrameMs.toFixed(0)} ms`,
    );
  });
}

test("a conversation of 400 messages: opened, paged in to the start, then answered", async ({
  context,
  host,
}) => {
  test.setTimeout(180_000);
  seedConversation(box, 400, {
    title: "Cuatrocientos",
    content: (n) => (n % 2 ? `Pregunta ${n}` : `Respuesta **${n}** con una lista:\n\n- uno\n- dos`),
  });
  const main = await openClassicChat(context, host, box);
  const messages = main.getByTestId("messages").locator(":scope > li");
  const opened = Date.now();
  await main.getByRole("button", { name: /^Cuatrocientos/ }).click();
  await expect(messages).toHaveCount(40);
  const openMs = Date.now() - opened;

  const paging = Date.now();
  for (let shown = 40; shown < 400; shown += 40) {
    await main.getByTestId("chat-scroller").evaluate((el) => (el.scrollTop = 0));
    await expect(messages).toHaveCount(shown + 40);
  }
  const pagingMs = Date.now() - paging;

  box.script("POST", "chat/stream", {
    chunks: Array.from({ length: 300 }, (_, i) => chatLine({ type: "text", content: `p${i} ` })),
    chunkDelayMs: 2,
  });
  const figures = await timeAnswer(main, "Una más", 401);
  console.log(
    `[bench] classic chat, 400 messages: opened in ${openMs} ms, 9 older pages in ${pagingMs} ms, ` +
      `a 300-chunk answer below them in ${figures.totalMs.toFixed(0)} ms ` +
      `(${(figures.totalMs / 300).toFixed(2)} ms a chunk, longest frame ${figures.longestFrameMs.toFixed(0)} ms)`,
  );
});
