// Frame costs of the orbs in Chromium, printed for the record and never asserted: the machine that
// runs the suite is shared, so the figures are a reading, not a promise.
import type { CDPSession, Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { loadModule } from "../bundle";
import { test } from "../fixtures";
import type { AnchorSpec, CanvasSpec } from "./orbsPage";

const PAGE = fileURLToPath(new URL("./orbsPage.tsx", import.meta.url));
const SAMPLE_MS = 4000;

type Scene = Window & {
  velmoraOrbs: { anchors(list: AnchorSpec[]): void; canvas(spec: CanvasSpec): void };
};

/** Times every animation-frame callback and the gaps between frames over SAMPLE_MS. */
async function sampleFrames(page: Page, cdp: CDPSession) {
  await page.evaluate(() => {
    const w = window as unknown as { costs: number[]; stamps: number[] };
    w.costs = [];
    w.stamps = [];
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) =>
      raf((t) => {
        const start = performance.now();
        cb(t);
        // Includes the style and layout work the frame's changes caused.
        void document.body.getBoundingClientRect();
        w.costs.push(performance.now() - start);
        w.stamps.push(t);
      });
  });
  await cdp.send("Performance.enable");
  await page.waitForTimeout(1000);
  const metric = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    const read = (name: string) => metrics.find((m) => m.name === name)?.value ?? 0;
    return { task: read("TaskDuration"), style: read("RecalcStyleDuration") };
  };
  const before = await metric();
  const skip = await page.evaluate(() => (window as unknown as { costs: number[] }).costs.length);
  await page.waitForTimeout(SAMPLE_MS);
  const after = await metric();
  const { costs, stamps } = await page.evaluate(() => {
    const w = window as unknown as { costs: number[]; stamps: number[] };
    return { costs: w.costs.slice(), stamps: w.stamps.slice() };
  });
  // Several loops may run in one frame (the orb and its placement); their costs add up per frame.
  const perFrame = new Map<number, number>();
  costs.slice(skip).forEach((cost, i) => {
    const t = stamps[skip + i] as number;
    perFrame.set(t, (perFrame.get(t) ?? 0) + cost);
  });
  const times = [...perFrame.keys()].sort((a, b) => a - b);
  const gaps = times.slice(1).map((t, i) => t - (times[i] as number));
  const frames = Math.max(1, times.length);
  return {
    frames: times.length,
    callback: quantiles([...perFrame.values()]),
    interval: quantiles(gaps),
    mainThreadPerFrameMs: +(((after.task - before.task) * 1000) / frames).toFixed(2),
    styleRecalcPerFrameMs: +(((after.style - before.style) * 1000) / frames).toFixed(2),
  };
}

function quantiles(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
  return { medianMs: +at(0.5).toFixed(2), p95Ms: +at(0.95).toFixed(2) };
}

test.describe("orb frame costs", () => {
  test.use({ deviceScaleFactor: 2 });
  test.setTimeout(60_000);

  test("the canvas orb at 300 px, double density", async ({ host, context }) => {
    const page = await host.openWindow("main", "/index.html");
    await loadModule(page, PAGE, "velmoraOrbs");
    const cdp = await context.newCDPSession(page);
    await page.evaluate(() =>
      (window as unknown as Scene).velmoraOrbs.canvas({ mode: "speak", size: 300 }),
    );
    console.log("CanvasOrb 300 px, dpr 2:", JSON.stringify(await sampleFrames(page, cdp)));
  });

  for (const state of ["idle", "speaking"] as const) {
    test(`the floating orb, ${state}, on a 300 px anchor`, async ({ host, context }) => {
      const page = await host.openWindow("main", "/index.html");
      await loadModule(page, PAGE, "velmoraOrbs");
      const cdp = await context.newCDPSession(page);
      await page.evaluate(
        (s) =>
          (window as unknown as Scene).velmoraOrbs.anchors([
            { id: "a", size: 300, left: 100, top: 100, state: s },
          ]),
        state,
      );
      console.log(`Orb (${state}), 300 px:`, JSON.stringify(await sampleFrames(page, cdp)));
    });
  }
});
