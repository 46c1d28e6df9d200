// How long the split view takes to show a keystroke in the preview of a 200 KB Markdown document.
// Printed for the reader, never asserted.
import { fileURLToPath } from "node:url";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { storedText } from "../../fakebox/userFiles";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";

const PAGE = fileURLToPath(new URL("./studioPage.tsx", import.meta.url));

type StudioWindow = Window & {
  velmoraStudio: { mount(access: string, refresh: string, design: string): Promise<void> };
};

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

function bigMarkdown(bytes: number): string {
  const section = (n: number) =>
    `## Sección ${n}\n\nUn párrafo con **negritas**, _cursivas_ y [un enlace](https://example.org/${n}).\n\n- uno\n- dos\n\n| a | b |\n| - | - |\n| ${n} | x |\n\n`;
  let text = "# Documento grande\n\n";
  for (let n = 1; text.length < bytes; n += 1) text += section(n);
  return text;
}

test("preview render time per keystroke in the split view, 200 KB of Markdown", async ({
  host,
}) => {
  box.state.userFiles.set(
    "documentos/plan-semana.md",
    storedText("plan-semana.md", bigMarkdown(200 * 1024)),
  );
  const page = await host.openWindow("main", "/index.html");
  await loadModule(page, PAGE, "velmoraStudio", { VITE_BOX_URL: box.url });
  const reply = box.state.sessionReply("p-ana", null);
  await page.evaluate(
    ([access, refresh]) =>
      (window as unknown as StudioWindow).velmoraStudio.mount(access, refresh, "classic"),
    [String(reply.access_token), String(reply.refresh_token)],
  );
  await page.getByRole("button", { name: "Studio" }).click();
  await page.getByRole("button", { name: "Vista dividida" }).click();
  const editor = page.getByRole("textbox", { name: "Editor del documento" });
  await expect(editor).not.toHaveValue("");

  const timings = await page.evaluate(async () => {
    const area = document.querySelector<HTMLTextAreaElement>(
      "textarea[aria-label='Editor del documento']",
    );
    const preview = document.querySelector("[data-testid='studio-preview']");
    if (!area || !preview) throw new Error("no split view");
    const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")?.set;
    const results: number[] = [];
    for (let i = 0; i < 15; i += 1) {
      const marker = `marca${i}`;
      const start = performance.now();
      const shown = new Promise<void>((resolve) => {
        const observer = new MutationObserver(() => {
          if (preview.textContent?.includes(marker)) {
            observer.disconnect();
            resolve();
          }
        });
        observer.observe(preview, { childList: true, subtree: true, characterData: true });
      });
      setValue?.call(area, `${area.value} ${marker}`);
      area.dispatchEvent(new Event("input", { bubbles: true }));
      await shown;
      results.push(performance.now() - start);
    }
    return results;
  });
  const sorted = [...timings].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  console.log(
    `studio split view, 200 KB Markdown: preview per keystroke median ${median.toFixed(1)} ms, ` +
      `max ${sorted[sorted.length - 1].toFixed(1)} ms over ${timings.length} keystrokes`,
  );
});
