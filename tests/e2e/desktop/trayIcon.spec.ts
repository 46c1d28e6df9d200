import { loadUiModule } from "../bundle";
import { expect, test } from "../fixtures";

const SKY = ["#0369a1", "#0ea5e9", "#bae6fd"];
const FOREST = ["#15803d", "#22c55e", "#bbf7d0"];

type Painter = {
  syncTrayIcon(colors: string[]): Promise<void>;
  paintTrayOrb(colors: string[]): Uint8ClampedArray | null;
};

test("the tray orb is a 64 x 64 RGBA image with clear corners, coloured from the preset", async ({
  host,
}) => {
  const main = await host.openWindow("main", "/index.html");
  await loadUiModule(main, "desktop/bridge/trayIcon.ts", "velmoraTray");
  await main.evaluate(
    (colors) => (window as unknown as { velmoraTray: Painter }).velmoraTray.syncTrayIcon(colors),
    SKY,
  );
  const [sent] = host.callsTo("desktop_set_tray_icon");
  expect(sent?.args.width).toBe(64);
  expect(sent?.args.height).toBe(64);
  const rgba = sent?.args.rgba as number[];
  expect(rgba).toHaveLength(64 * 64 * 4);

  const pixel = (x: number, y: number): number[] =>
    rgba.slice((y * 64 + x) * 4, (y * 64 + x) * 4 + 4);
  for (const [x, y] of [
    [0, 0],
    [63, 0],
    [0, 63],
    [63, 63],
  ] as const) {
    expect(pixel(x, y)[3], `corner ${x},${y}`).toBe(0);
  }
  const [r = 0, g = 0, b = 0, a = 0] = pixel(32, 32);
  expect(a).toBe(255);
  // Sky is a blue preset: the orb's body is blue, not grey or white.
  expect(b).toBeGreaterThan(r + 60);
  expect(b).toBeGreaterThan(g);
  // The highlight up and to the left is near white.
  expect(Math.min(...pixel(25, 23).slice(0, 3))).toBeGreaterThan(200);
});

test("a preset's colours change the orb, and a short list paints it in its first colour", async ({
  host,
}) => {
  const main = await host.openWindow("main", "/index.html");
  await loadUiModule(main, "desktop/bridge/trayIcon.ts", "velmoraTray");
  const painted = await main.evaluate(
    (lists) =>
      lists.map((colors) => {
        const data = (window as unknown as { velmoraTray: Painter }).velmoraTray.paintTrayOrb(
          colors,
        );
        const rgbaAt = (x: number, y: number) =>
          data ? Array.from(data.slice((y * 64 + x) * 4, (y * 64 + x) * 4 + 4)) : [];
        // The centre, and a point low in the orb away from the highlight.
        return data ? { centre: rgbaAt(32, 32), low: rgbaAt(32, 48) } : null;
      }),
    [FOREST, ["#be185d"], []],
  );
  const [forest, single, empty] = painted;
  const [fr = 0, fg = 0] = forest?.centre ?? [];
  expect(fg).toBeGreaterThan(fr + 60);
  // One colour only: the low point is that colour, #be185d.
  const [r = 0, g = 0, b = 0] = single?.low ?? [];
  expect(Math.abs(r - 0xbe) + Math.abs(g - 0x18) + Math.abs(b - 0x5d)).toBeLessThan(30);
  expect(empty).toBeNull();
});
