// How the chat pages of both designs hold up in Chromium: Markdown answers of 10, 30 and 100 KB
// streamed about ten bytes a chunk, in one burst and paced, and a conversation of 400 messages
// paged in and answered. Each line gives the frames (median, 95th percentile, longest) and the
// React commits. Printed for the record and never asserted: the machine is shared.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { chatLine, seedConversation } from "../../fakebox/routes/chat";
import { expect, test } from "../fixtures";
import {
  countCommits,
  figureLine,
  loadedMessages,
  markdownPieces,
  startFrames,
  stopFrames,
  timeAnswer,
} from "./benchTools";
import { scrollList } from "../shell/longListTools";
import { openClassicChat } from "./classicChat";
import { openV3Chat } from "./v3Chat";

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  await countCommits(context);
});

test.afterEach(async () => {
  await box.stop();
});

for (const [design, open] of [
  ["classic", openClassicChat],
  ["v3", openV3Chat],
] as const) {
  for (const kb of [10, 30, 100]) {
    for (const [label, chunkDelayMs] of [
      ["burst", 0],
      ["paced 2 ms", 2],
    ] as const) {
      test(`${design}: a ${kb} KB Markdown answer in ${kb * 100} chunks, ${label}`, async ({
        context,
        host,
      }) => {
        test.setTimeout(300_000);
        const pieces = markdownPieces(kb * 1000, kb * 100);
        box.script("POST", "chat/stream", {
          chunks: pieces.map((content) => chatLine({ type: "text", content })),
          chunkDelayMs,
        });
        const main = await open(context, host, box);
        const figures = await timeAnswer(main, "Escribe un informe largo", 1);
        await expect(main.getByRole("heading", { name: "Parte 1", exact: true })).toBeVisible();
        console.log(figureLine(`${design} ${kb} KB, ${pieces.length} chunks, ${label}`, figures));
      });
    }
  }

  // One block that grows to the end: the page cannot keep any part of it, so its parse is what
  // the frames pay for.
  for (const [label, text, last] of [
    [
      "a 100 KB paragraph",
      Array.from({ length: 12_500 }, (_, i) => (i % 40 === 0 ? `**p${i}** ` : "palabra ")).join(""),
      "palabra",
    ],
    [
      "a 500-row table",
      "| n | doble | nota |\n| - | - | - |\n" +
        Array.from({ length: 500 }, (_, i) => `| ${i} | *${i * 2}* | fila ${i} |`).join("\n"),
      "fila 499",
    ],
  ] as const) {
    test(`${design}: ${label} in chunks of about 10 bytes, paced 2 ms`, async ({
      context,
      host,
    }) => {
      test.setTimeout(300_000);
      const count = Math.round(text.length / 10);
      const cut = (i: number) => Math.round((i * text.length) / count);
      const pieces = Array.from({ length: count }, (_, i) => text.slice(cut(i), cut(i + 1)));
      box.script("POST", "chat/stream", {
        chunks: pieces.map((content) => chatLine({ type: "text", content })),
        chunkDelayMs: 2,
      });
      const main = await open(context, host, box);
      const figures = await timeAnswer(main, "Escribe un bloque largo", 1);
      await expect(main.getByTestId("messages").getByText(last).last()).toBeVisible();
      console.log(figureLine(`${design} ${label}, ${pieces.length} chunks, paced 2 ms`, figures));
    });
  }

  // A long conversation, paged in to its start: the frames must not grow with what is loaded.
  for (const [count, title] of [
    [400, "Cuatrocientos"],
    [2000, "Dos mil"],
  ] as const) {
    test(`${design}: a conversation of ${count} messages, opened, paged in to the start, then answered`, async ({
      context,
      host,
    }) => {
      test.setTimeout(count > 400 ? 600_000 : 180_000);
      seedConversation(box, count, {
        title,
        content: (n) =>
          n % 2 ? `Pregunta ${n}` : `Respuesta **${n}** con una lista:\n\n- uno\n- dos`,
      });
      const main = await open(context, host, box);
      const loaded = () => loadedMessages(main);
      await startFrames(main);
      await main.getByRole("button", { name: new RegExp(`^${title}`) }).click();
      await expect.poll(loaded).toBe(40);
      for (let shown = 40; shown < count; shown += 40) {
        await main.getByTestId("chat-scroller").evaluate((el) => (el.scrollTop = 0));
        await expect.poll(loaded).toBe(shown + 40);
      }
      const paging = await stopFrames(main);
      // The answer is timed with the reader at the end, where a long conversation draws it.
      await scrollList(main.getByTestId("messages"), "end");

      box.script("POST", "chat/stream", {
        chunks: Array.from({ length: 300 }, (_, i) =>
          chatLine({ type: "text", content: `p${i} ` }),
        ),
        chunkDelayMs: 2,
      });
      const answer = await timeAnswer(main, "Una más", count + 1);
      console.log(figureLine(`${design} ${count} messages, opened and paged in`, paging));
      console.log(figureLine(`${design} ${count} messages, a 300-chunk answer`, answer));
    });
  }
}
