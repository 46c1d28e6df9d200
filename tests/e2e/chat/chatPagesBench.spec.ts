// How the chat pages of both designs hold up in Chromium: a 30 KB Markdown answer streamed in
// 3,000 chunks, and a conversation of 400 messages paged in and answered. Printed for the record
// and never asserted: the machine is shared.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { chatLine, seedConversation } from "../../fakebox/routes/chat";
import { expect, test } from "../fixtures";
import { markdownPieces, timeAnswer } from "./benchTools";
import { openClassicChat } from "./classicChat";
import { openV3Chat } from "./v3Chat";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

for (const [design, open] of [
  ["classic", openClassicChat],
  ["v3", openV3Chat],
] as const) {
  for (const [label, chunkDelayMs] of [
    ["in one burst", 0],
    ["paced 2 ms a chunk", 2],
  ] as const) {
    test(`${design}: a 30 KB Markdown answer in 3,000 chunks, ${label}`, async ({
      context,
      host,
    }) => {
      test.setTimeout(180_000);
      const pieces = markdownPieces(3_000);
      box.script("POST", "chat/stream", {
        chunks: pieces.map((content) => chatLine({ type: "text", content })),
        chunkDelayMs,
      });
      const main = await open(context, host, box);
      const figures = await timeAnswer(main, "Escribe un informe largo", 1);
      await expect(main.getByRole("heading", { name: "Parte 1", exact: true })).toBeVisible();
      console.log(
        `[bench] ${design} chat, 30 KB Markdown in ${pieces.length} chunks ${label}: ` +
          `${figures.totalMs.toFixed(0)} ms in all, ` +
          `${(figures.totalMs / pieces.length).toFixed(2)} ms a chunk, ` +
          `longest frame ${figures.longestFrameMs.toFixed(0)} ms`,
      );
    });
  }

  test(`${design}: a conversation of 400 messages, opened, paged in to the start, then answered`, async ({
    context,
    host,
  }) => {
    test.setTimeout(180_000);
    seedConversation(box, 400, {
      title: "Cuatrocientos",
      content: (n) =>
        n % 2 ? `Pregunta ${n}` : `Respuesta **${n}** con una lista:\n\n- uno\n- dos`,
    });
    const main = await open(context, host, box);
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
      `[bench] ${design} chat, 400 messages: opened in ${openMs} ms, 9 older pages in ${pagingMs} ms, ` +
        `a 300-chunk answer below them in ${figures.totalMs.toFixed(0)} ms ` +
        `(${(figures.totalMs / 300).toFixed(2)} ms a chunk, longest frame ${figures.longestFrameMs.toFixed(0)} ms)`,
    );
  });
}
