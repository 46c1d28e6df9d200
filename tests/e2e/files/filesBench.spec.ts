// How the files pages hold up in Chromium: the first render and a re-sort of a folder of 5,000
// entries in both designs, and the page's JavaScript heap while a 400 MB video goes up in chunks.
// Printed for the record and never asserted: the machine is shared.
import { mkdtemp, rm, truncate, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { expect, test } from "../fixtures";
import { openFiles } from "./openFiles";

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  const entries = Array.from({ length: 5000 }, (_, i) => ({
    name: `archivo-${String((i * 7919) % 5000).padStart(4, "0")}.txt`,
    path: `C:\\misc\\archivo-${i}.txt`,
    is_dir: false,
    size: (i * 104_729) % 9_000_000,
    modified: new Date(Date.UTC(2026, 0, 1) + i * 60_000).toISOString(),
    extension: "txt",
    readable: true,
  }));
  box.route("GET", "files/browse", (ctx) => {
    if (ctx.query.get("path") !== "C:\\misc") return { status: 404, body: { detail: "solo misc" } };
    return { body: { path: "C:\\misc", entries } };
  });
});

test.afterEach(async () => {
  await box.stop();
});

/**
 * Milliseconds from the click to the frame after the listing shows its first row as `firstRow`
 * (the listing draws only the rows on screen, so its first row is what shows it).
 */
async function timeListing(
  page: import("@playwright/test").Page,
  click: () => Promise<void>,
  firstRow: (name: string) => boolean,
) {
  const first = page.locator('[aria-posinset="1"][aria-setsize="5000"]');
  await page.evaluate(() => {
    (window as unknown as { t0: number }).t0 = performance.now();
  });
  await click();
  await expect
    .poll(async () => ((await first.count()) > 0 ? firstRow(await first.innerText()) : false), {
      timeout: 60_000,
    })
    .toBe(true);
  return page.evaluate(
    () =>
      new Promise<number>((resolve) =>
        requestAnimationFrame(() =>
          resolve(performance.now() - (window as unknown as { t0: number }).t0),
        ),
      ),
  );
}

for (const design of ["classic", "v3"] as const) {
  test(`${design}: a folder of 5,000 entries, first render and re-sort`, async ({
    context,
    host,
  }) => {
    test.setTimeout(180_000);
    box.route("GET", "files/roots", () => ({ body: { roots: ["C:\\misc"] } }));
    const main = await openFiles(context, host, box, design);
    const first = await timeListing(
      main,
      async () => main.keyboard.press("Shift"),
      (name) => name.includes("archivo-"),
    );
    const before = await main.locator('[aria-posinset="1"]').innerText();
    const resort = await timeListing(
      main,
      async () => {
        if (design === "classic")
          await main.getByRole("button", { name: "Cambiar el orden" }).click();
        else await main.getByRole("button", { name: "Tamaño" }).click();
      },
      (name) => name !== before,
    );
    console.log(
      `files bench · ${design} · 5,000 entries · shown ${Math.round(first)} ms after load · re-sorted in ${Math.round(resort)} ms`,
    );
  });
}

test("v3: the page's heap while a 400 MB video uploads", async ({ context, host }) => {
  test.setTimeout(600_000);
  box.route("GET", "files/roots", () => ({ body: { roots: ["C:\\"] } }));
  const main = await openFiles(context, host, box, "v3");
  const folder = await mkdtemp(join(tmpdir(), "velmora-bench-"));
  const video = join(folder, "grande.mp4");
  await writeFile(video, "");
  await truncate(video, 400_000_000);
  const cdp = await context.newCDPSession(main);
  await cdp.send("Performance.enable");
  const heap = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return metrics.find((m) => m.name === "JSHeapUsedSize")?.value ?? 0;
  };
  const before = await heap();
  await main.getByLabel("Elegir archivos").setInputFiles(video);
  let peak = before;
  const queue = main.getByRole("complementary", { name: "Transferencias" });
  const done = queue.getByText("Guardado en Mi Nube/Videos");
  for (let i = 0; i < 1200 && !(await done.isVisible()); i += 1) {
    peak = Math.max(peak, await heap());
    await main.waitForTimeout(500);
  }
  await expect(done).toBeVisible();
  const mb = (bytes: number) => (bytes / 1e6).toFixed(1);
  console.log(
    `files bench · v3 · 400 MB upload · JS heap before ${mb(before)} MB · peak ${mb(peak)} MB · chunks ${box.requests("PUT", "media/upload/up-1").length}`,
  );
  await rm(folder, { recursive: true, force: true });
});
