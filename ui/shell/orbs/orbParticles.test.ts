import { afterEach, describe, expect, it, vi } from "vitest";
import { makeParticles, type BirthPhase, type OrbState } from "./orbMotion";
import {
  particleLook,
  particleMotionFor,
  particleOffset,
  type ParticleMotionName,
} from "./orbParticles";
import { createParticleCanvas } from "./particleCanvas";

describe("particle motion", () => {
  it.each<[OrbState, BirthPhase, ParticleMotionName | null]>([
    ["idle", "done", "shimmer"],
    ["listening", "done", "stream"],
    ["speaking", "done", "stream"],
    ["absorbing", "done", "absorb"],
    ["processing", "done", "orbit"],
    ["born", "forming", null],
    ["born", "particles", "burst"],
    ["born", "done", "shimmer"],
  ])("%s during the birth's %s moves as %s", (state, birth, motion) => {
    expect(particleMotionFor(state, birth)).toBe(motion);
  });

  const particle = { delayS: 0.5 };
  it.each<[string, ParticleMotionName, number, number, number, number]>([
    // name, motion, index, clock s, radius, opacity
    ["rests unseen before its delay", "stream", 0, 0.4, 1, 0],
    ["streams out from just under the surface", "stream", 0, 0.5, 0.96, 0],
    ["is brightest at an eighth of the stream", "stream", 0, 0.5 + 0.12 * 4.2, NaN, 0.85],
    ["starts over after one travel", "stream", 0, 0.5 + 4.2, 0.96, 0],
    ["shimmers at 1.06 at half its 13 s", "shimmer", 0, 0.5 + 6.5, 1.06, 0.32],
    ["is drawn in to 0.45 at the end of the absorb", "absorb", 0, 0.5 + 3.6 - 1e-9, 0.45, 0],
    ["orbits out to 1.38 at the end of one run", "orbit", 0, 0.5 + 4.5 - 1e-9, 1.38, 0.45],
    ["orbits back on the second run", "orbit", 0, 0.5 + 4.5 + 4.5 - 1e-9, 1.06, 0.75],
    ["waits for its 3 ms stagger in the burst", "burst", 100, 0.2, 0.2, 0],
    ["holds the burst's end after it", "burst", 100, 60, 1, 0.3],
  ])("a particle %s", (_, motion, index, clock, radius, opacity) => {
    const look = particleLook(motion, particle, index, clock);
    if (!Number.isNaN(radius)) expect(look.radius).toBeCloseTo(radius, 6);
    expect(look.opacity).toBeCloseTo(opacity, 6);
  });

  it.each([
    ["facing the viewer sits at the centre", 0, 0, 0, 0, [0, 0]],
    ["a quarter turn about the vertical sits at the right edge", 90, 0, 0, 0, [1, 0]],
    ["a quarter turn about the horizontal sits at the top", 0, 90, 0, 0, [0, -1]],
    ["the sphere's spin carries it round", 0, 0, 90, 0, [1, 0]],
    ["the tilt lifts the front of the sphere", 0, 0, 0, 15, [0, -Math.sin(Math.PI / 12)]],
  ])("a particle %s", (_, yaw, pitch, spinDeg, tiltDeg, [x, y]) => {
    const at = particleOffset({ yaw, pitch }, 1, { spinDeg, tiltDeg });
    expect(at.x).toBeCloseTo(x, 6);
    expect(at.y).toBeCloseTo(y, 6);
  });

  it("never places a particle farther out than its radius", () => {
    for (const p of makeParticles()) {
      const at = particleOffset(p, 1.8, { spinDeg: 123, tiltDeg: 15 });
      expect(Math.hypot(at.x, at.y)).toBeLessThanOrEqual(1.8 + 1e-9);
    }
  });
});

describe("the particle canvas", () => {
  afterEach(() => vi.restoreAllMocks());

  function scene(shownWidth: number) {
    const stamps: number[] = [];
    const ctx = new Proxy(
      { globalAlpha: 1, fillStyle: "#000000" as unknown },
      {
        get(target, key) {
          if (key === "drawImage") return () => stamps.push(target.globalAlpha);
          if (key === "createRadialGradient") return () => ({ addColorStop() {} });
          if (key in target) return target[key as keyof typeof target];
          return () => undefined;
        },
        set(target, key, value) {
          (target as Record<string, unknown>)[key as string] = value;
          return true;
        },
      },
    );
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
      () => ctx as unknown as ReturnType<HTMLCanvasElement["getContext"]>,
    );
    const root = document.createElement("div");
    vi.spyOn(root, "getBoundingClientRect").mockReturnValue({ width: shownWidth } as DOMRect);
    const canvas = document.createElement("canvas");
    root.appendChild(canvas);
    document.body.appendChild(root);
    const particles = createParticleCanvas(canvas, root, makeParticles());
    const frame = (
      now: number,
      state: OrbState,
      extra: { reduced?: boolean; birth?: BirthPhase } = {},
    ) =>
      particles.draw({
        now,
        state,
        birth: extra.birth ?? "done",
        reduced: extra.reduced ?? false,
        size: 380,
        motion: { layerScale: 1, travel: 4.2 },
      });
    return { stamps, canvas, frame, dispose: () => (particles.dispose(), root.remove()) };
  }

  it("draws the bitmap at the size the orb is shown, not the size it is laid out", async () => {
    vi.spyOn(window, "devicePixelRatio", "get").mockReturnValue(1);
    const { canvas, frame, dispose } = scene(38);
    frame(0, "idle");
    await new Promise((resolve) => setTimeout(resolve));
    frame(16, "idle");
    const side = parseFloat(canvas.style.width);
    expect(side).toBeGreaterThan(380 * 1.6);
    // A sidebar orb a tenth of the floating orb's size draws a tenth of the pixels across.
    expect(canvas.width).toBe(Math.round(side * 0.1));
    dispose();
  });

  it("shows every particle faintly at rest with reduced motion and none while the birth forms", () => {
    const { stamps, frame, dispose } = scene(380);
    frame(0, "listening", { reduced: true });
    expect(stamps).toHaveLength(140);
    expect(new Set(stamps)).toEqual(new Set([0.3]));
    stamps.length = 0;
    frame(16, "born", { birth: "forming" });
    frame(32, "born", { birth: "forming" });
    expect(stamps).toHaveLength(0);
    dispose();
  });

  it("starts a new state's motion from its beginning: listening after a long idle streams from the surface", () => {
    const { stamps, frame, dispose } = scene(380);
    frame(0, "idle");
    frame(20_000, "idle");
    stamps.length = 0;
    frame(20_016, "listening");
    // Every particle's stream delay is still ahead of it, so none is visible yet.
    expect(stamps).toHaveLength(0);
    frame(20_016 + 2_100, "listening");
    expect(stamps.length).toBeGreaterThan(40);
    dispose();
  });

  it("logs, and does not throw, when its canvas cannot paint the dot on a change of theme", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
      () => ({}) as unknown as ReturnType<HTMLCanvasElement["getContext"]>,
    );
    const root = document.createElement("div");
    const canvas = document.createElement("canvas");
    root.appendChild(canvas);
    document.body.appendChild(root);
    const particles = createParticleCanvas(canvas, root, makeParticles());
    // A theme change repaints the dot outside any frame: the fault is logged, not thrown.
    document.documentElement.classList.toggle("dark");
    await new Promise((resolve) => setTimeout(resolve));
    document.documentElement.classList.toggle("dark");
    await new Promise((resolve) => setTimeout(resolve));
    expect(logged).toHaveBeenCalled();
    particles.dispose();
    root.remove();
  });
});
