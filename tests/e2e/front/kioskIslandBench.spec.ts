// The kiosk page's level feed to the island in Chromium while the voice speaks: how many level
// calls a second and how much main-thread time a second they take, printed beside the same page
// idle. A reading on a shared machine, never asserted.
import { fileURLToPath } from "node:url";
import { loadModule } from "../bundle";
import { test } from "../fixtures";
import type { IslandFeedCounts } from "./kioskIslandPage";

const PAGE = fileURLToPath(new URL("./kioskIslandPage.tsx", import.meta.url));
const SAMPLE_MS = 5000;

type Feed = Window & {
  kioskIsland: { run(state: string): void; read(): IslandFeedCounts };
};

test("the kiosk's island level feed while speaking", async ({ host, context }) => {
  test.setTimeout(60_000);
  const page = await host.openWindow("main", "/index.html");
  await loadModule(page, PAGE, "kioskIsland");
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const taskMs = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return (metrics.find((m) => m.name === "TaskDuration")?.value ?? 0) * 1000;
  };
  const sample = async (state: string) => {
    await page.evaluate((s) => (window as unknown as Feed).kioskIsland.run(s), state);
    await page.waitForTimeout(500);
    const before = {
      task: await taskMs(),
      feed: await page.evaluate(() => (window as unknown as Feed).kioskIsland.read()),
    };
    await page.waitForTimeout(SAMPLE_MS);
    const after = {
      task: await taskMs(),
      feed: await page.evaluate(() => (window as unknown as Feed).kioskIsland.read()),
    };
    const seconds = SAMPLE_MS / 1000;
    return {
      amplitudeCallsPerSecond: +(
        (after.feed.amplitudeCalls - before.feed.amplitudeCalls) /
        seconds
      ).toFixed(1),
      levelMsPerSecond: +((after.feed.levelMs - before.feed.levelMs) / seconds).toFixed(3),
      mainThreadMsPerSecond: +((after.task - before.task) / seconds).toFixed(2),
    };
  };
  const idle = await sample("idle");
  const speaking = await sample("speaking");
  console.log("Kiosk island feed, idle:", JSON.stringify(idle));
  console.log("Kiosk island feed, speaking:", JSON.stringify(speaking));
});
