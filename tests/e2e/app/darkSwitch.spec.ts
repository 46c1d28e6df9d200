// How long «Modo Oscuro» takes from the click to the page drawn dark, printed for comparison (a
// loaded or software-drawn machine reads slower; no bound is asserted on it).
import { startFakeBox, type FakeBox } from "../../fakebox";
import { voiceControls } from "../../fakebox/routes/voice";
import { storeSignedIn } from "../chat/v3Chat";
import { APP_PAGE, expect, test } from "../fixtures";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  voiceControls(box).rem.status = 404;
});

test.afterEach(async () => {
  await box.stop();
});

// Plain, and with the processor slowed six times, as a web view that paints in software is.
for (const slowdown of [1, 6]) {
  test(`classic: the dark appearance, click to last frame (processor ÷${slowdown})`, async ({
    context,
    host,
  }) => {
    await storeSignedIn(context, box, {});
    const main = await host.openWindow("main", APP_PAGE);
    if (slowdown > 1) {
      const cdp = await context.newCDPSession(main);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: slowdown });
    }
    const toggle = main.getByRole("button", { name: "Modo Oscuro" });
    await expect(toggle).toBeVisible();
    await main.evaluate(() => {
      const record = window as unknown as { darkFrames: { at: number; bg: string }[] };
      record.darkFrames = [];
      const surface = document.querySelector('aside[aria-label="Barra lateral"]') as HTMLElement;
      document.addEventListener(
        "click",
        () => {
          const start = performance.now();
          // The colour before the click's own work runs, so a change in the first frame counts.
          record.darkFrames.push({ at: 0, bg: getComputedStyle(surface).backgroundColor });
          const frame = () => {
            const bg = getComputedStyle(surface).backgroundColor;
            record.darkFrames.push({ at: performance.now() - start, bg });
            if (performance.now() - start < 2000) requestAnimationFrame(frame);
          };
          requestAnimationFrame(frame);
        },
        { capture: true, once: true },
      );
    });
    await toggle.click();
    await expect(main.getByRole("button", { name: "Modo Claro" })).toBeVisible();
    await main.waitForTimeout(2200);
    const frames = await main.evaluate(
      () => (window as unknown as { darkFrames: { at: number; bg: string }[] }).darkFrames,
    );
    const final = frames.at(-1)?.bg;
    const first = frames.find((f) => f.bg !== frames[0]?.bg);
    const settled = frames.find((f) => f.bg === final);
    const longest = Math.max(...frames.slice(1).map((f, i) => f.at - frames[i].at));
    console.log(
      `Modo Oscuro (procesador ÷${slowdown}): primer cambio ${first?.at.toFixed(0)} ms, oscuro del todo ${settled?.at.toFixed(0)} ms, cuadro más largo ${longest.toFixed(0)} ms (${frames.length} cuadros)`,
    );
    expect(final).not.toBe(frames[0]?.bg);
  });
}
