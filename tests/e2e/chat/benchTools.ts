// What the chat benchmarks of both designs share: a long Markdown answer cut into pieces, and the
// frames and React commits one stretch of work costs, measured in the page itself.
import type { BrowserContext, Page } from "@playwright/test";

/**
 * About `bytes` of Markdown, cut into `count` pieces: paragraphs with links and emphasis, lists, a
 * table and a code block in every part.
 */
export function markdownPieces(bytes: number, count: number): string[] {
  const section = (n: number) =>
    `## Parte ${n}\n\nEsto es **importante** y esto _no tanto_, con \`código\` en línea y un ` +
    `[enlace](https://example.org/parte/${n}) al detalle. Un párrafo que sigue un poco más para ` +
    `que el texto corrido pese tanto como las listas.\n\n` +
    `- primer punto de la parte ${n}\n- segundo punto\n  1. uno dentro\n  2. otro dentro\n\n` +
    `| a | b | c |\n| - | - | - |\n| ${n} | ${n * 2} | ${n * 3} |\n| x | y | z |\n\n` +
    "```js\nconst x = 1;\nconsole.log(x + " +
    n +
    ");\n```\n\n";
  let text = "";
  for (let n = 1; text.length < bytes; n += 1) text += section(n);
  const cut = (i: number) => Math.round((i * text.length) / count);
  return Array.from({ length: count }, (_, i) => text.slice(cut(i), cut(i + 1)));
}

export interface Figures {
  totalMs: number;
  medianFrameMs: number;
  p95FrameMs: number;
  longestFrameMs: number;
  commits: number;
}

interface BenchWindow {
  __benchCommits: number;
  __benchFrames?: { stop(): Figures };
}

/**
 * Counts every React commit of the context's pages through the hook React offers its developer
 * tools; the production build calls it too.
 */
export async function countCommits(context: BrowserContext): Promise<void> {
  await context.addInitScript(() => {
    const w = window as unknown as BenchWindow & Record<string, unknown>;
    w.__benchCommits = 0;
    w.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
      isDisabled: false,
      supportsFiber: true,
      renderers: new Map(),
      inject: () => 1,
      checkDCE: () => {},
      onCommitFiberRoot: () => {
        w.__benchCommits += 1;
      },
      onCommitFiberUnmount: () => {},
      onPostCommitFiberRoot: () => {},
      onScheduleFiberRoot: () => {},
    };
  });
}

/** Starts timing the page's frames; `stopFrames` hands back what they cost. */
export function startFrames(page: Page): Promise<void> {
  return page.evaluate(() => {
    const w = window as unknown as BenchWindow;
    const frames: number[] = [];
    const commitsBefore = w.__benchCommits ?? 0;
    const start = performance.now();
    let last = start;
    let running = true;
    const frame = (now: number) => {
      frames.push(now - last);
      last = now;
      if (running) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    w.__benchFrames = {
      stop() {
        running = false;
        const sorted = [...frames].sort((a, b) => a - b);
        const at = (q: number) =>
          sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
        return {
          totalMs: performance.now() - start,
          medianFrameMs: at(0.5),
          p95FrameMs: at(0.95),
          longestFrameMs: sorted[sorted.length - 1] ?? 0,
          commits: (w.__benchCommits ?? 0) - commitsBefore,
        };
      },
    };
  });
}

export function stopFrames(page: Page): Promise<Figures> {
  return page.evaluate(() => {
    const frames = (window as unknown as BenchWindow).__benchFrames;
    if (!frames) throw new Error("frames were not being timed");
    return frames.stop();
  });
}

/**
 * Sends one message and times the page's frames until the answer has finished (its "Escuchar"
 * button is there). The message goes in without a click, as a keyboard user would send it.
 */
export async function timeAnswer(page: Page, text: string, answerIndex: number): Promise<Figures> {
  await startFrames(page);
  await page.evaluate(
    ([message, index]) =>
      new Promise<void>((resolve) => {
        const input = document.querySelector<HTMLTextAreaElement>('textarea[aria-label="Mensaje"]');
        if (!input) throw new Error("no input");
        const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value");
        setValue?.set?.call(input, message);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        // Only the buttons are read: the answer's whole text on every change would cost more
        // than what is measured.
        const done = () => {
          // A long conversation draws only the messages near the view, each telling its place.
          const items = [...document.querySelectorAll('[data-testid="messages"] > li')];
          const item = items[0]?.hasAttribute("aria-posinset")
            ? items.find((li) => li.getAttribute("aria-posinset") === String(index + 1))
            : items[index];
          const buttons = item ? Array.from(item.querySelectorAll("button")) : [];
          return buttons.some((b) => b.textContent?.includes("Escuchar"));
        };
        const observer = new MutationObserver(() => {
          if (!done()) return;
          observer.disconnect();
          resolve();
        });
        observer.observe(document.body, { childList: true, subtree: true });
        input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
      }),
    [text, answerIndex] as const,
  );
  return stopFrames(page);
}

/**
 * Times the frames while the element at `at` (a graph step, say) is dragged 300 px right and 200
 * px down in 60 moves.
 */
export async function dragFrames(
  page: Page,
  at: { x: number; y: number; width: number; height: number },
): Promise<Figures> {
  const x = at.x + at.width / 2;
  const y = at.y + at.height / 2;
  await startFrames(page);
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 5, y + 5);
  await page.mouse.move(x + 300, y + 200, { steps: 60 });
  await page.mouse.up();
  return stopFrames(page);
}

/**
 * How many messages the chat has loaded: the set size its drawn messages announce, as a long
 * conversation draws only those near the view (or every message, where none announces one).
 */
export function loadedMessages(page: Page): Promise<number> {
  return page.getByTestId("messages").evaluate((list) => {
    const rows = list.querySelectorAll(":scope > li");
    return Number(rows[0]?.getAttribute("aria-setsize") ?? rows.length);
  });
}

/** One line of the printed table. */
export function figureLine(label: string, f: Figures): string {
  const ms = (v: number) => v.toFixed(0).padStart(5);
  return (
    `[bench] ${label.padEnd(44)} total ${ms(f.totalMs)} ms | median ${ms(f.medianFrameMs)} | ` +
    `p95 ${ms(f.p95FrameMs)} | longest ${ms(f.longestFrameMs)} ms | ${String(f.commits).padStart(5)} commits`
  );
}
