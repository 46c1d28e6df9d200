// The v3 kiosk page's captions to the island while an answer streams in 3,000 pieces, in Chromium
// with the scripted engine: how many captions went out, the time their calls took and the main
// thread's time for the whole answer. A reading on a shared machine, never asserted.
import { fileURLToPath } from "node:url";
import { startFakeBox } from "../../fakebox";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";

const HARNESS = fileURLToPath(new URL("./v3KioskPage.tsx", import.meta.url));
const CHUNKS = 3000;

type Harness = {
  mount(owner: string): void;
  streamAnswer(chunks: number): Promise<{ captions: number; vozMs: number }>;
};

test("the v3 kiosk's island captions for an answer streamed in 3,000 pieces", async ({
  host,
  context,
  baseURL,
}) => {
  test.setTimeout(120_000);
  const box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  try {
    const page = await host.openWindow("main", "/index.html");
    await loadModule(page, HARNESS, "v3Kiosk", { VITE_BOX_URL: box.url });
    await page.evaluate(() => (window as unknown as { v3Kiosk: Harness }).v3Kiosk.mount("Ana"));
    await expect(page.getByText(`Hola, soy ${box.state.agentName}.`)).toBeVisible();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    const taskMs = async () => {
      const { metrics } = await cdp.send("Performance.getMetrics");
      return (metrics.find((m) => m.name === "TaskDuration")?.value ?? 0) * 1000;
    };
    // The orb draws on every frame whatever the answer does: the same page idle gives its share.
    const idleBefore = await taskMs();
    await page.waitForTimeout(5000);
    const idleMsPerSecond = +(((await taskMs()) - idleBefore) / 5).toFixed(1);
    const before = await taskMs();
    const started = Date.now();
    const result = await page.evaluate(
      (chunks) => (window as unknown as { v3Kiosk: Harness }).v3Kiosk.streamAnswer(chunks),
      CHUNKS,
    );
    const wallMs = Date.now() - started;
    const mainThreadMs = +((await taskMs()) - before).toFixed(1);
    console.log(
      "v3 kiosk captions for an answer in 3,000 pieces:",
      JSON.stringify({
        chunks: CHUNKS,
        emitIslandVoz: result.captions,
        vozMs: result.vozMs,
        mainThreadMs,
        wallMs,
        idleMainThreadMsPerSecond: idleMsPerSecond,
      }),
    );
  } finally {
    await box.stop();
  }
});
