// How long a large streamed answer takes through the chat engine in Chromium, and how many React
// commits it costs. Printed for the record and never asserted: the machine is shared.
import { fileURLToPath } from "node:url";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { chatLine } from "../../fakebox/routes/chat";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";

const PAGE = fileURLToPath(new URL("./chatPage.tsx", import.meta.url));
const LINES = 50_000;
const CHUNK_BYTES = 16 * 1024;

type Scene = Window & { velmoraChat: typeof import("./chatPage") };

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

for (const [label, chunkDelayMs] of [
  ["in one burst", 0],
  ["paced 5 ms a chunk", 5],
] as const) {
  test(`a 2 MB answer of 50,000 small lines, ${label}`, async ({ page }) => {
    test.setTimeout(120_000);
    const lines = Array.from({ length: LINES }, (_, i) =>
      chatLine({
        type: i < 5_000 ? "thinking" : "text",
        content: `trozo ${String(i).padStart(6, "0")} `,
      }),
    );
    const bytes = new TextEncoder().encode(lines.join(""));
    const chunks: Uint8Array[] = [];
    for (let at = 0; at < bytes.length; at += CHUNK_BYTES)
      chunks.push(bytes.slice(at, at + CHUNK_BYTES));
    box.script("POST", "chat/stream", { chunks, chunkDelayMs });

    await page.goto("/index.html");
    await loadModule(page, PAGE, "velmoraChat");
    const reply = box.state.sessionReply("p-ana", null);
    await page.evaluate(
      ([url, access, refresh]) =>
        (window as unknown as Scene).velmoraChat.mount(url, access, refresh),
      [box.url, String(reply.access_token), String(reply.refresh_token)],
    );
    await expect(page.getByTestId("conversations").locator("li")).not.toHaveCount(0);

    const expectedChars = lines
      .slice(5_000)
      .reduce((n, line) => n + (JSON.parse(line) as { content: string }).content.length, 0);
    const figures = await page.evaluate(async (chars) => {
      const chat = (window as unknown as Scene).velmoraChat;
      const shown = () =>
        document.querySelectorAll('[data-testid="messages"] [data-part="text"]')[1]?.textContent
          ?.length ?? 0;
      const before = chat.commitCount();
      const start = performance.now();
      await chat.sendAndWait("Cuéntamelo todo");
      const streamedMs = performance.now() - start;
      // The stream has ended; the time counts until the whole answer is on screen.
      for (let frames = 0; shown() < chars && frames < 600; frames += 1) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
      }
      return {
        streamedMs,
        totalMs: performance.now() - start,
        commits: chat.commitCount() - before,
        answerChars: shown(),
      };
    }, expectedChars);
    expect(figures.answerChars).toBe(expectedChars);
    console.log(
      `chat stream benchmark (${label}): ${(bytes.length / 1e6).toFixed(2)} MB, ${LINES} lines in ${chunks.length} chunks of ${CHUNK_BYTES} bytes: ` +
        `${figures.totalMs.toFixed(0)} ms until all of it was on screen (stream read in ` +
        `${figures.streamedMs.toFixed(0)} ms), ${figures.commits} React commits`,
    );
  });
}
