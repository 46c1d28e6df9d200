import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";
import type { AnchorSpec, CanvasSpec } from "./orbsPage";

const PAGE = fileURLToPath(new URL("./orbsPage.tsx", import.meta.url));

type OrbsPage = {
  anchors(list: AnchorSpec[]): void;
  handoff(x: number, y: number, size: number, ageMs: number): void;
  canvas(spec: CanvasSpec): void;
};
type Scene = Window & { velmoraOrbs: OrbsPage };

async function openPage(host: { openWindow(label: string, path: string): Promise<Page> }) {
  const page = await host.openWindow("main", "/index.html");
  await loadModule(page, PAGE, "velmoraOrbs");
  return page;
}

function anchors(page: Page, list: AnchorSpec[]) {
  return page.evaluate((l) => (window as unknown as Scene).velmoraOrbs.anchors(l), list);
}

/** The floating orb's computed transform as [scale, x, y]. */
function orbTransform(page: Page): Promise<[number, number, number]> {
  return page.evaluate(() => {
    const element = document.querySelector("[data-orb-float]");
    if (!element) throw new Error("no floating orb");
    const m = new DOMMatrixReadOnly(getComputedStyle(element).transform);
    return [m.a, m.e, m.f] as [number, number, number];
  });
}

function expectPlacement(actual: [number, number, number], x: number, y: number, size: number) {
  const [scale, tx, ty] = actual;
  expect(scale).toBeCloseTo(size / 380, 4);
  expect(tx).toBeCloseTo(x + size / 2 - 190, 1);
  expect(ty).toBeCloseTo(y + size / 2 - 190, 1);
}

test.describe("the shared orb", () => {
  test("sits on a 300 px anchor as translate(x + 150 − 190, y + 150 − 190) scale(300/380)", async ({
    host,
  }) => {
    const page = await openPage(host);
    await anchors(page, [{ id: "hero", size: 300, left: 120, top: 80 }]);
    expectPlacement(await orbTransform(page), 120, 80, 300);
    const style = await page.evaluate(() => {
      const s = getComputedStyle(document.querySelector("[data-orb-float]") as Element);
      return { width: s.width, pointer: s.pointerEvents };
    });
    expect(style).toEqual({ width: "380px", pointer: "auto" });
  });

  test("follows its anchor growing from 40 to 300 px and the scrolling of its container", async ({
    host,
  }) => {
    const page = await openPage(host);
    await anchors(page, [{ id: "a", size: 40, left: 200, top: 150 }]);
    expectPlacement(await orbTransform(page), 200, 150, 40);

    await anchors(page, [{ id: "a", size: 300, left: 200, top: 150 }]);
    await expect.poll(async () => (await orbTransform(page))[0]).toBeCloseTo(300 / 380, 4);
    expectPlacement(await orbTransform(page), 200, 150, 300);

    await page.evaluate(() => {
      (document.getElementById("scroller") as HTMLElement).scrollTop = 120;
    });
    await expect.poll(async () => (await orbTransform(page))[2]).toBeCloseTo(30 + 150 - 190, 1);

    await page.setViewportSize({ width: 700, height: 500 });
    await page.evaluate(() => {
      (document.getElementById("scroller") as HTMLElement).style.left = "50px";
      window.dispatchEvent(new Event("resize"));
    });
    await expect.poll(async () => (await orbTransform(page))[1]).toBeCloseTo(250 + 150 - 190, 1);
  });

  test("glides 820 ms to a newly shown anchor, and straight on when that one leaves mid-glide", async ({
    host,
  }) => {
    const page = await openPage(host);
    await anchors(page, [{ id: "a", size: 100, left: 50, top: 50 }]);
    await anchors(page, [
      { id: "a", size: 100, left: 50, top: 50 },
      { id: "b", size: 200, left: 500, top: 300 },
    ]);
    const timing = await page.evaluate(() => {
      const element = document.querySelector("[data-orb-float]") as HTMLElement;
      const glide = element
        .getAnimations()
        .find((a) => (a as CSSTransition).transitionProperty === "transform");
      const t = glide?.effect?.getTiming();
      return { duration: t?.duration, easing: t?.easing };
    });
    expect(timing).toEqual({ duration: 820, easing: "cubic-bezier(0.22, 1, 0.36, 1)" });

    await page.waitForTimeout(300);
    const midway = await orbTransform(page);
    expect(midway[1]).toBeGreaterThanOrEqual(50 + 50 - 190);
    expect(midway[1]).toBeLessThan(500 + 100 - 190);

    await anchors(page, [{ id: "a", size: 100, left: 50, top: 50 }]);
    await page.waitForTimeout(1000);
    expectPlacement(await orbTransform(page), 50, 50, 100);

    // Once there, a scroll is followed at once, not glided after.
    await page.evaluate(async () => {
      (document.getElementById("scroller") as HTMLElement).scrollTop = 40;
      // The scroll event comes with the next frame; a glide would still be near its start after two.
      for (let i = 0; i < 2; i++) await new Promise((done) => requestAnimationFrame(done));
    });
    expectPlacement(await orbTransform(page), 50, 10, 100);

    await anchors(page, []);
    await page.waitForTimeout(500);
    const gone = await page.evaluate(() => {
      const s = getComputedStyle(document.querySelector("[data-orb-float]") as Element);
      return { opacity: s.opacity, pointer: s.pointerEvents };
    });
    expect(gone).toEqual({ opacity: "0", pointer: "none" });
  });

  test.describe("a first placement after a hand-off", () => {
    for (const [age, fromHandoff] of [
      [2000, true],
      [3000, false],
    ] as const) {
      test(`recorded ${age / 1000} s earlier ${fromHandoff ? "starts there" : "is ignored"}`, async ({
        host,
      }) => {
        const page = await openPage(host);
        await page.evaluate(
          (a) => (window as unknown as Scene).velmoraOrbs.handoff(600, 400, 190, a),
          age,
        );
        // Read in the same task that lays the anchor out: a glide from the hand-off starts there and
        // moves on with every frame, and a loaded machine can draw several before a second call.
        const first = await page.evaluate(
          (list) => {
            (window as unknown as Scene).velmoraOrbs.anchors(list);
            const element = document.querySelector("[data-orb-float]");
            if (!element) throw new Error("no floating orb");
            const m = new DOMMatrixReadOnly(getComputedStyle(element).transform);
            return [m.a, m.e, m.f] as [number, number, number];
          },
          [{ id: "a", size: 100, left: 40, top: 60 }],
        );
        if (fromHandoff) expectPlacement(first, 600 - 95, 400 - 95, 190);
        else expectPlacement(first, 40, 60, 100);
        await page.waitForTimeout(1000);
        expectPlacement(await orbTransform(page), 40, 60, 100);
      });
    }
  });
});

test.describe("the canvas orb", () => {
  /** Mean colourfulness (max − min channel) of the painted pixels. */
  function colourfulness(page: Page): Promise<number> {
    return page.evaluate(() => {
      const canvas = document.querySelector("#canvas canvas") as HTMLCanvasElement;
      const data = (canvas.getContext("2d") as CanvasRenderingContext2D).getImageData(
        0,
        0,
        canvas.width,
        canvas.height,
      ).data;
      let sum = 0;
      let count = 0;
      for (let i = 0; i < data.length; i += 4) {
        if ((data[i + 3] as number) < 40) continue;
        const [r, g, b] = [data[i] as number, data[i + 1] as number, data[i + 2] as number];
        sum += Math.max(r, g, b) - Math.min(r, g, b);
        count += 1;
      }
      return count ? sum / count : 0;
    });
  }

  async function countFrames(page: Page) {
    await page.evaluate(() => {
      const w = window as unknown as {
        frames_: number;
        requestAnimationFrame: typeof requestAnimationFrame;
      };
      const raf = window.requestAnimationFrame.bind(window);
      w.frames_ = 0;
      w.requestAnimationFrame = (cb) => {
        w.frames_ += 1;
        return raf(cb);
      };
    });
    return () => page.evaluate(() => (window as unknown as { frames_: number }).frames_);
  }

  function canvas(page: Page, spec: CanvasSpec) {
    return page.evaluate((s) => (window as unknown as Scene).velmoraOrbs.canvas(s), spec);
  }

  test("turns from grey to colour gradually when the mood goes from hurt to speak", async ({
    host,
  }) => {
    const page = await openPage(host);
    await canvas(page, { mode: "hurt", size: 300 });
    await page.waitForTimeout(2500);
    const grey = await colourfulness(page);
    await canvas(page, { mode: "speak", size: 300, level: 0.8 });
    await page.waitForTimeout(80);
    const early = await colourfulness(page);
    await page.waitForTimeout(2500);
    const full = await colourfulness(page);
    expect(full).toBeGreaterThan(grey * 2);
    expect(early).toBeLessThan(grey + (full - grey) * 0.6);
  });

  test("sleeps when inactive, off screen or on a hidden page, and wakes again", async ({
    host,
  }) => {
    const page = await openPage(host);
    const frames = await countFrames(page);
    await canvas(page, { mode: "busy", size: 300 });
    await page.waitForTimeout(300);
    expect(await frames()).toBeGreaterThan(0);
    expect(
      await page.evaluate(
        () => (document.querySelector("#canvas canvas") as HTMLCanvasElement).width,
      ),
    ).toBe(300);

    // Counts frames over 400 ms; any frame at all means awake, since a loaded machine may give few.
    const still = async () => {
      await page.waitForTimeout(150);
      const before = await frames();
      await page.waitForTimeout(400);
      return (await frames()) - before;
    };

    await canvas(page, { mode: "busy", size: 300, activo: false });
    expect(await still()).toBe(0);
    await canvas(page, { mode: "busy", size: 300, activo: true });
    expect(await still()).toBeGreaterThan(0);

    await page.evaluate(() => {
      (document.getElementById("canvas-scroller") as HTMLElement).scrollTop = 2000;
    });
    expect(await still()).toBe(0);
    await page.evaluate(() => {
      (document.getElementById("canvas-scroller") as HTMLElement).scrollTop = 0;
    });
    expect(await still()).toBeGreaterThan(0);

    await page.evaluate(() => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(await still()).toBe(0);
    await page.evaluate(() => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => false });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(await still()).toBeGreaterThan(0);
  });
});
