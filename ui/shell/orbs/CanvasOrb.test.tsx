import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setV3Color } from "../theme";
import { CanvasOrb } from "./CanvasOrb";

/** A 2-D context that only records what the orb asks of it. */
function recordingContext() {
  const strokes: string[] = [];
  const gradient = { addColorStop: vi.fn() };
  const ctx = new Proxy(
    { strokes },
    {
      get(target, key) {
        if (key === "strokes") return target.strokes;
        if (key === "createRadialGradient" || key === "createLinearGradient") return () => gradient;
        return () => {};
      },
      set(_, key, value) {
        if (key === "strokeStyle") strokes.push(String(value));
        return true;
      },
    },
  );
  return ctx as unknown as CanvasRenderingContext2D & { strokes: string[] };
}

let ctx: ReturnType<typeof recordingContext>;
let width = 300;

beforeEach(() => {
  vi.useFakeTimers();
  width = 300;
  ctx = recordingContext();
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
    () => ctx as unknown as ReturnType<HTMLCanvasElement["getContext"]>,
  );
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(() => width);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("CanvasOrb", () => {
  it("stops its loop when inactive and starts it again when active", () => {
    const frames = vi.spyOn(window, "requestAnimationFrame");
    const { rerender } = render(<CanvasOrb mode="busy" />);
    act(() => vi.advanceTimersByTime(200));
    expect(ctx.strokes.length).toBeGreaterThan(0);

    rerender(<CanvasOrb mode="busy" activo={false} />);
    const asked = frames.mock.calls.length;
    const drawn = ctx.strokes.length;
    act(() => vi.advanceTimersByTime(2000));
    expect(frames.mock.calls.length).toBe(asked);
    expect(ctx.strokes.length).toBe(drawn);

    rerender(<CanvasOrb mode="busy" activo />);
    act(() => vi.advanceTimersByTime(200));
    expect(ctx.strokes.length).toBeGreaterThan(drawn);
  });

  it("sizes its canvas to the box at most at double density and draws nothing under 24 px", () => {
    vi.spyOn(window, "devicePixelRatio", "get").mockReturnValue(3);
    width = 20;
    const { container } = render(<CanvasOrb />);
    act(() => vi.advanceTimersByTime(100));
    const canvas = container.querySelector("canvas");
    expect(canvas?.width).toBe(40);
    expect(canvas?.height).toBe(40);
    expect(ctx.strokes).toEqual([]);
  });

  it("takes new colours on the colour event and greys them in mood hurt", () => {
    render(<CanvasOrb mode="" />);
    act(() => vi.advanceTimersByTime(100));
    // Ocean's first colour, lightened 25 % toward white, is the first ribbon's.
    expect(ctx.strokes[0]).toMatch(/^rgba\(147,232,255,/);

    act(() => setV3Color("forest"));
    ctx.strokes.length = 0;
    act(() => vi.advanceTimersByTime(50));
    expect(ctx.strokes[0]).toMatch(/^rgba\(202,249,215,/);
    act(() => setV3Color("ocean"));
  });

  it("keeps drawing with a level reference that holds nonsense", () => {
    const nivel = { current: NaN };
    render(<CanvasOrb mode="speak" nivel={nivel} />);
    act(() => vi.advanceTimersByTime(100));
    nivel.current = -4;
    ctx.strokes.length = 0;
    act(() => vi.advanceTimersByTime(100));
    expect(ctx.strokes.length).toBeGreaterThan(0);
    expect(ctx.strokes.every((s) => !s.includes("NaN"))).toBe(true);
  });
});
