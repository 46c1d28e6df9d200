// How long the split view takes to show a keystroke in the preview of a 200 KB Markdown document.
// Printed for the reader, never asserted.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { storedText } from "../../fakebox/userFiles";
import { expect, test } from "../fixtures";
import { openStudioPage } from "./openStudioPage";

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
  const page = await openStudioPage(host, box, { design: "classic", pausedClock: false });
  await page.getByRole("button", { name: "Studio" }).click();
  await page.getByRole("button", { name: "Vista dividida" }).click();
  const editor = page.getByRole("textbox", { name: "Editor del documento" });
  await expect(editor).not.toHaveValue("");

  const { handled, shown } = await page.evaluate(async () => {
    const area = document.querySelector<HTMLTextAreaElement>(
      "textarea[aria-label='Editor del documento']",
    );
    const preview = document.querySelector("[data-testid='studio-preview']");
    if (!area || !preview) throw new Error("no split view");
    const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")?.set;
    const handled: number[] = [];
    const shown: number[] = [];
    for (let i = 0; i < 15; i += 1) {
      const marker = `marca${i}`;
      const start = performance.now();
      const inPreview = new Promise<void>((resolve) => {
        // Only the nodes that changed are read, so the measuring costs little beside the drawing.
        const observer = new MutationObserver((records) => {
          if (records.some((record) => record.target.textContent?.includes(marker))) {
            observer.disconnect();
            resolve();
          }
        });
        observer.observe(preview, { childList: true, subtree: true, characterData: true });
      });
      setValue?.call(area, `${area.value} ${marker}`);
      area.dispatchEvent(new Event("input", { bubbles: true }));
      handled.push(performance.now() - start);
      await inPreview;
      shown.push(performance.now() - start);
    }
    return { handled, shown };
  });
  const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1];
  console.log(
    `studio split view, 200 KB Markdown, ${shown.length} keystrokes: the editor takes the key in ` +
      `${median(handled).toFixed(1)} ms (median), the preview shows it after ` +
      `${median(shown).toFixed(1)} ms (median), ${Math.max(...shown).toFixed(1)} ms at most`,
  );
});
