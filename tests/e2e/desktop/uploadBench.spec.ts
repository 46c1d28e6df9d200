// What a dropped file of the largest size the box takes costs the page: the host's Base64 of
// 150 MiB decoded in slices, put in one blob and sent to the box as a form, timed in the page and
// with the page's JavaScript heap and its renderer's resident memory sampled while it runs. Printed,
// never asserted, beside a 20 MiB file for scale.
import { readFileSync, readdirSync } from "node:fs";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { loadUiModule } from "../bundle";
import { expect, test } from "../fixtures";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

/** The resident memory of the largest Chromium renderer, in MiB (Linux's own count). */
function rendererRssMiB(): number {
  let largest = 0;
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (!command.includes("chromium") || !command.includes("--type=renderer")) continue;
      const rss = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
      if (rss) largest = Math.max(largest, Number(rss[1]) / 1024);
    } catch {
      // The process ended between the listing and the read.
    }
  }
  return largest;
}

for (const mib of [20, 150]) {
  test(`uploads a dropped file of ${mib} MiB: time and peak memory`, async ({ context }) => {
    test.setTimeout(300_000);
    const page = await context.newPage();
    await page.goto("/index.html");
    // The fake box as the page's chosen box, so the upload carries its token there.
    await page.evaluate((url) => localStorage.setItem("_mesh_base", url), box.url);
    await loadUiModule(page, "desktop/files/upload.ts", "velmoraUpload");
    // The harness's request routing hands every request's body to the test runner over the
    // browser's debugging pipe, which a body of 150 MiB breaks (the browser ends on a trap); the
    // upload goes out as the program's own would, unrouted.
    await context.unrouteAll();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    const heapMiB = async () => {
      const { metrics } = await cdp.send("Performance.getMetrics");
      return (metrics.find((m) => m.name === "JSHeapUsedSize")?.value ?? 0) / 1024 / 1024;
    };
    const before = { heap: await heapMiB(), rss: rendererRssMiB() };
    const peak = { ...before };
    let sampling = true;
    const sampler = (async () => {
      while (sampling) {
        peak.heap = Math.max(peak.heap, await heapMiB().catch(() => 0));
        peak.rss = Math.max(peak.rss, rendererRssMiB());
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    })();

    const token = box.state.issueAccess("p-ana", null);
    const result = await page.evaluate(
      async ({ bytes, token, base }) => {
        type Upload = typeof import("../../../ui/desktop/files/upload");
        const { decodeBase64, uploadLocalFile } = (window as unknown as { velmoraUpload: Upload })
          .velmoraUpload;
        // What the host hands the page for a file of `bytes` zero bytes: its Base64, in one string.
        const base64 = "A".repeat(Math.floor(bytes / 3) * 4) + ["", "AA==", "AAA="][bytes % 3];
        // The decoding alone, once before, to tell the page's own share from the sending.
        const decodeStart = performance.now();
        decodeBase64(base64);
        const decodeMs = performance.now() - decodeStart;
        const start = performance.now();
        let lastProgress = 0;
        await uploadLocalFile("/home/ana/grande.mp4", "grande.mp4", (p) => (lastProgress = p), {
          token: () => token,
          url: (path) => `${base}/api/v1/${path}`,
          readBase64: async () => base64,
          makeXhr: () => new XMLHttpRequest(),
        });
        return { ms: performance.now() - start, decodeMs, lastProgress };
      },
      { bytes: mib * 1024 * 1024, token, base: box.url },
    );
    sampling = false;
    await sampler;

    const stored = [...box.state.userFiles.values()].find((file) => file.name === "grande.mp4");
    expect(stored?.bytes?.length).toBe(mib * 1024 * 1024);
    console.log(
      `upload of ${mib} MiB: ${(result.ms / 1000).toFixed(1)} s (its decoding alone ${(result.decodeMs / 1000).toFixed(1)} s); JS heap ${before.heap.toFixed(0)} → peak ${peak.heap.toFixed(0)} MiB; renderer resident ${before.rss.toFixed(0)} → peak ${peak.rss.toFixed(0)} MiB; last progress ${result.lastProgress}`,
    );
  });
}
