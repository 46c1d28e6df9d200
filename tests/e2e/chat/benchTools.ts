// What the chat benchmarks of both designs share: a long Markdown answer cut into pieces, and the
// time one answer takes in the page, measured in the page itself.
import type { Page } from "@playwright/test";

/** About 30 KB of Markdown: headings, lists, emphasis, a table and code, cut into `count` pieces. */
export function markdownPieces(count: number): string[] {
  const section = (n: number) =>
    `## Parte ${n}\n\nEsto es **importante** y esto _no tanto_, con \`código\` en línea.\n\n` +
    `- primer punto de la parte ${n}\n- segundo punto\n\n| a | b |\n| - | - |\n| ${n} | ${n * 2} |\n\n` +
    "```js\nconst x = 1;\n```\n\n";
  let text = "";
  for (let n = 1; text.length < 30_000; n += 1) text += section(n);
  const cut = (i: number) => Math.round((i * text.length) / count);
  return Array.from({ length: count }, (_, i) => text.slice(cut(i), cut(i + 1)));
}

export interface Figures {
  totalMs: number;
  longestFrameMs: number;
}

/** Sends one message and measures, in the page, until the answer has finished. */
export function timeAnswer(page: Page, text: string, answerIndex: number): Promise<Figures> {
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
