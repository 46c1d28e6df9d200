import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { InkOrb } from "./InkOrb";

let centres: number[] = [];
let fills: string[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  centres = [];
  fills = [];
  const ctx = new Proxy({} as Record<string, unknown>, {
    get(_, key) {
      if (key === "createRadialGradient")
        return (x: number) => {
          centres.push(x);
          return { addColorStop() {} };
        };
      return () => {};
    },
    set(_, key, value) {
      if (key === "fillStyle" && typeof value === "string") fills.push(value);
      return true;
    },
  });
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
    () => ctx as unknown as ReturnType<HTMLCanvasElement["getContext"]>,
  );
  vi.spyOn(window, "devicePixelRatio", "get").mockReturnValue(2);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

it("draws at device density and leans after the pointer by at most 30 px, then settles", () => {
  const { container } = render(<InkOrb size={120} bg="#ffffff" />);
  const canvas = container.querySelector("canvas");
  expect([canvas?.width, canvas?.height, canvas?.style.width]).toEqual([240, 240, "120px"]);

  act(() => vi.advanceTimersByTime(50));
  expect(centres.at(-1)).toBeCloseTo(60, 5);
  expect(fills).toContain("#ffffff");

  fireEvent.mouseMove(window, { clientX: 0, clientY: 0 });
  fireEvent.mouseMove(window, { clientX: 5000, clientY: 0 });
  act(() => vi.advanceTimersByTime(1000));
  const leaned = centres.at(-1) as number;
  expect(leaned).toBeGreaterThan(62);
  expect(leaned).toBeLessThanOrEqual(90);

  act(() => vi.advanceTimersByTime(60_000));
  expect(centres.at(-1)).toBeCloseTo(60, 1);
});
