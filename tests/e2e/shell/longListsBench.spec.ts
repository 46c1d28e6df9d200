// How the long lists hold up in Chromium with the fake box filled with n things, in both designs:
// the time from the tab's click to the commit that shows the list's first row (taken from before
// Playwright's click, and from the click event the page got), the longest frame while it shows, the 95th
// percentile and the longest frame while scrolling to the end, the rows in the DOM and the page's
// JavaScript heap. Printed for the record and never asserted: the machine is shared.
//
// By default each screen runs at n = 1,000; LONG_LISTS_BENCH_N=100,1000,10000 prints the whole
// table (several minutes). The graph editor's row reads 50, 200 and 500 steps for those columns,
// and drags a step instead of scrolling.
import type { Locator, Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { fillScreen } from "../../fakebox/fill";
import { seedConversation } from "../../fakebox/routes/chat";
import { test } from "../fixtures";
import { openSignedIn } from "../integrations/openIntegrations";
import {
  dragFrames,
  loadedMessages,
  startFrames,
  stopFrames,
  type Figures,
} from "../chat/benchTools";
import { scrollList } from "./longListTools";

const SIZES = (process.env.LONG_LISTS_BENCH_N ?? "1000")
  .split(",")
  .map((n) => Number(n.trim()))
  .filter((n) => Number.isInteger(n) && n > 0);

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

type Design = "classic" | "v3";

interface Screen {
  label: string;
  design: Design;
  fill(n: number): void;
  /** What comes before the timed click: reaching the page the list is on. */
  before?(main: Page): Promise<void>;
  /** The click the time runs from. */
  open(main: Page): Promise<void>;
  /** The list's rows; the first one visible means the list is shown. */
  rows(main: Page): Locator;
  /** How many things the screen gets for the table's n, where it is not n. */
  size?(n: number): number;
  /** What is timed once shown: scrolling the list to its end one screen a frame by default. */
  exercise?(main: Page, rows: Locator): Promise<Figures>;
}

/** The graph editor's column for each n of the table. */
const STEPS: Record<number, number> = { 100: 50, 1000: 200, 10000: 500 };
const stepsFor = (n: number) => STEPS[n] ?? Math.min(500, Math.max(10, Math.round(n / 20)));

/** Frames while one step of the graph editor is dragged across the canvas in 60 moves. */
async function dragStep(main: Page, steps: Locator) {
  await main.waitForTimeout(500);
  const canvas = await main.locator(".react-flow").boundingBox();
  const all = await steps.all();
  let at: { x: number; y: number; width: number; height: number } | null = null;
  for (const step of all.slice(0, 40)) {
    const b = await step.boundingBox();
    if (b && canvas && b.x > canvas.x && b.x + b.width < canvas.x + canvas.width - 300) {
      at = b;
      break;
    }
  }
  if (!at) throw new Error("no step wholly inside the canvas");
  return dragFrames(main, at);
}

const side = (main: Page, name: RegExp) =>
  main.getByRole("complementary", { name: "Barra lateral" }).getByRole("button", { name }).click();
const nav = (main: Page, name: RegExp) =>
  main.getByRole("navigation", { name: "Navegación" }).getByRole("button", { name }).click();

function monthOfEvents(n: number) {
  const now = new Date(box.clock.now());
  const days = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate();
  const pad = (v: number) => String(v).padStart(2, "0");
  for (let d = 1; d <= days; d += 1)
    fillScreen(box, "events", Math.ceil(n / days), {
      day: `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(d)}`,
    });
}

const SCREENS: Screen[] = [
  ...(["classic", "v3"] as const).map((design): Screen => ({
    label: "agents list",
    design,
    fill: (n) => fillScreen(box, "agents", n),
    open: (main) => (design === "classic" ? side(main, /^Agentes Locales/) : nav(main, /^Agentes/)),
    rows: (main) =>
      design === "classic"
        ? main.getByRole("listitem", { name: /^Agente Agente/ })
        : main.locator("article.ag3-card"),
  })),
  ...(["classic", "v3"] as const).map((design): Screen => ({
    label: "files, one folder",
    design,
    fill: (n) => fillScreen(box, "files", n),
    before: (main) => (design === "classic" ? side(main, /^Mis Archivos/) : nav(main, /^Mi Nube/)),
    open: (main) =>
      main
        .getByRole("button", { name: /^Otros/ })
        .first()
        .click(),
    rows: (main) =>
      main
        .getByRole("list", { name: design === "classic" ? "Archivos" : "Contenido" })
        .getByRole("listitem"),
  })),
  ...(["classic", "v3"] as const).map((design): Screen => ({
    label: "memory, memories",
    design,
    fill: (n) => fillScreen(box, "memories", n),
    before: (main) => (design === "classic" ? side(main, /^Memoria/) : nav(main, /^Memoria/)),
    open: (main) =>
      design === "classic"
        ? main
            .getByRole("navigation", { name: "Secciones de Memoria" })
            .getByRole("button", { name: /^Recuerdos/ })
            .click()
        : main.getByRole("tab", { name: /^Recuerdos/ }).click(),
    rows: (main) => main.getByRole("listitem").filter({ hasText: /^Recuerdo \d/ }),
  })),
  {
    label: "smart home, devices",
    design: "classic",
    fill: (n) => fillScreen(box, "devices", n),
    open: (main) => side(main, /^Mi Hogar/),
    rows: (main) => main.getByRole("region", { name: "Mi Hogar" }).getByText(/^Foco \d/),
  },
  {
    label: "notifications panel",
    design: "classic",
    fill: (n) => fillScreen(box, "notifications", n),
    before: (main) => side(main, /^Asistente IA/),
    open: (main) => main.getByRole("button", { name: "Notificaciones" }).click(),
    rows: (main) =>
      main
        .getByRole("dialog", { name: "Notificaciones" })
        .getByRole("listitem")
        .filter({ has: main.getByRole("button") }),
  },
  {
    label: "graph editor, steps (50/200/500)",
    design: "classic",
    size: stepsFor,
    fill: (n) => fillScreen(box, "steps", stepsFor(n)),
    before: async (main) => {
      await side(main, /^Agentes Locales/);
      await main.getByRole("button", { name: /^Grafo de \d+ pasos/ }).click();
    },
    open: (main) => main.getByRole("button", { name: "Editar grafo" }).click(),
    rows: (main) => main.locator(".react-flow__node"),
    exercise: dragStep,
  },
  {
    label: "calendar month, n events a month",
    design: "v3",
    fill: monthOfEvents,
    open: (main) => nav(main, /^Calendario/),
    rows: (main) => main.getByText(/^Evento \d/),
  },
];

interface Reading {
  shownMs: number;
  /** From the click event the page got, without Playwright's own wait before it. */
  fromClickMs: number;
  showLongestMs: number;
  scrollP95Ms: number;
  scrollLongestMs: number;
  rows: number;
  heapMb: number;
}

async function heapMb(main: Page) {
  const cdp = await main.context().newCDPSession(main);
  await cdp.send("Performance.enable");
  await cdp.send("HeapProfiler.collectGarbage");
  const { metrics } = await cdp.send("Performance.getMetrics");
  await cdp.detach();
  return (metrics.find((m) => m.name === "JSHeapUsedSize")?.value ?? 0) / 1e6;
}

/** Frames while the list `row` is in scrolls to its end one screen a frame. */
async function scrollToEnd(main: Page, row: Locator) {
  await startFrames(main);
  await scrollList(row, "screens");
  return stopFrames(main);
}

function line(label: string, design: Design, n: number, r: Reading) {
  const ms = (v: number) => `${Math.round(v)}`.padStart(6);
  return (
    `[bench] ${`${label} (${design})`.padEnd(42)} n=${String(n).padStart(6)} | shown ${ms(r.shownMs)} ms` +
    ` (from the click ${ms(r.fromClickMs)})` +
    ` | show frame ${ms(r.showLongestMs)} | scroll p95 ${ms(r.scrollP95Ms)} longest ${ms(r.scrollLongestMs)} ms` +
    ` | rows in DOM ${String(r.rows).padStart(6)} | heap ${r.heapMb.toFixed(1).padStart(6)} MB`
  );
}

for (const screen of SCREENS) {
  for (const n of SIZES) {
    test(`${screen.design}: ${screen.label} at ${n}`, async ({ context, host }) => {
      test.setTimeout(300_000);
      screen.fill(n);
      const main = await openSignedIn(context, host, box, screen.design);
      await main.setViewportSize({ width: 1280, height: 800 });
      if (screen.before) await screen.before(main);
      await main.waitForTimeout(500);
      // The list is shown at the commit that put its first row in: the time the row (or the part
      // of the page it came in with) was added, not when a test's polling next looked.
      await main.evaluate(() => {
        const added = new WeakMap<Node, number>();
        new MutationObserver((records) => {
          const at = performance.now();
          for (const r of records) for (const node of r.addedNodes) added.set(node, at);
        }).observe(document, { childList: true, subtree: true });
        // The click itself, as the page gets it: the time before it is Playwright finding the
        // tab and waiting for it to hold still, which no user waits for.
        const clicked = { at: Number.NaN };
        document.addEventListener("click", (e) => void (clicked.at ||= e.timeStamp), {
          capture: true,
          once: true,
        });
        Object.assign(window, { benchAdded: added, benchClicked: clicked, t0: performance.now() });
      });
      await startFrames(main);
      await screen.open(main);
      const rows = screen.rows(main);
      await rows.first().waitFor({ timeout: 120_000 });
      const [shownMs, clickMs] = await rows.first().evaluate((row) => {
        const { benchAdded, benchClicked, t0 } = window as unknown as {
          benchAdded: WeakMap<Node, number>;
          benchClicked: { at: number };
          t0: number;
        };
        for (let at: Node | null = row; at; at = at.parentNode) {
          const when = benchAdded.get(at);
          if (when !== undefined) return [when - t0, benchClicked.at - t0];
        }
        return [Number.NaN, Number.NaN];
      });
      const showing = await stopFrames(main);
      const scrolling = await (screen.exercise
        ? screen.exercise(main, rows)
        : scrollToEnd(main, rows.first()));
      const reading: Reading = {
        shownMs,
        fromClickMs: shownMs - clickMs,
        showLongestMs: showing.longestFrameMs,
        scrollP95Ms: scrolling.p95FrameMs,
        scrollLongestMs: scrolling.longestFrameMs,
        rows: await rows.count(),
        heapMb: await heapMb(main),
      };
      console.log(line(screen.label, screen.design, screen.size?.(n) ?? n, reading));
    });
  }
}

// The chat pages 40 messages at a time as the reader scrolls up; 2,000 of them paged in.
for (const design of ["classic", "v3"] as const) {
  test(`${design}: chat, paging in 2,000 messages`, async ({ context, host }) => {
    test.setTimeout(300_000);
    seedConversation(box, 2000, { title: "Dos mil" });
    const main = await openSignedIn(context, host, box, design);
    await main.setViewportSize({ width: 1280, height: 800 });
    await (design === "classic" ? side(main, /^Chat|^Asistente/) : nav(main, /^Asistente/));
    const messages = main.getByTestId("messages").locator(":scope > li");
    const t0 = Date.now();
    await startFrames(main);
    await main.getByRole("button", { name: /^Dos mil/ }).click();
    await messages.first().waitFor();
    for (let i = 0; i < 200; i += 1) {
      const count = await loadedMessages(main);
      if (count >= 2000) break;
      await main.getByTestId("chat-scroller").evaluate((el) => (el.scrollTop = 0));
      await main
        .waitForFunction(
          (before) => {
            const rows = document.querySelectorAll('[data-testid="messages"] > li');
            return Number(rows[0]?.getAttribute("aria-setsize") ?? rows.length) > before;
          },
          count,
          { timeout: 10_000 },
        )
        .catch(() => undefined);
    }
    const paging = await stopFrames(main);
    console.log(
      `[bench] ${`chat, paging in 2,000 (${design})`.padEnd(42)} n=  2000 | all in ${Date.now() - t0} ms` +
        ` | p95 ${Math.round(paging.p95FrameMs)} longest ${Math.round(paging.longestFrameMs)} ms` +
        ` | rows in DOM ${await messages.count()} | heap ${(await heapMb(main)).toFixed(1)} MB`,
    );
  });
}
