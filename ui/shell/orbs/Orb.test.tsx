import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Orb } from "./Orb";

let hidden = false;

function setHidden(value: boolean) {
  hidden = value;
  document.dispatchEvent(new Event("visibilitychange"));
}

beforeEach(() => {
  vi.useFakeTimers();
  hidden = false;
  vi.spyOn(document, "hidden", "get").mockImplementation(() => hidden);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("the birth", () => {
  it.each([
    ["with reduced motion asked by the prop", true, 450],
    ["with motion", false, 2800],
  ])("%s calls onBornComplete once, at %s ms, across re-renders", (_, reduceMotion, at) => {
    const done = vi.fn();
    const { rerender } = render(
      <Orb state="born" reduceMotion={reduceMotion} onBornComplete={done} />,
    );
    act(() => vi.advanceTimersByTime(at - 100));
    // A parent re-rendering with a fresh callback neither restarts the birth nor calls twice.
    const later = vi.fn();
    rerender(<Orb state="born" reduceMotion={reduceMotion} onBornComplete={later} size={200} />);
    act(() => vi.advanceTimersByTime(99));
    expect(done).not.toHaveBeenCalled();
    expect(later).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(later).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(10_000));
    rerender(<Orb state="born" reduceMotion={reduceMotion} onBornComplete={later} />);
    act(() => vi.advanceTimersByTime(10_000));
    expect(later).toHaveBeenCalledTimes(1);
    expect(done).not.toHaveBeenCalled();
  });

  it("follows the system's reduced-motion wish like the prop", () => {
    vi.spyOn(window, "matchMedia").mockImplementation(
      (query: string) =>
        ({
          matches: query.includes("reduced-motion"),
          addEventListener() {},
          removeEventListener() {},
        }) as unknown as MediaQueryList,
    );
    const done = vi.fn();
    const { container } = render(<Orb state="born" onBornComplete={done} />);
    expect(container.querySelector(".vel-orb")?.getAttribute("data-reduced")).toBe("true");
    act(() => vi.advanceTimersByTime(450));
    expect(done).toHaveBeenCalledTimes(1);
  });

  it("goes through forming and particles before it is done", () => {
    const { container } = render(<Orb state="born" />);
    const phase = () => container.querySelector(".vel-orb")?.getAttribute("data-birth");
    act(() => vi.advanceTimersByTime(1399));
    expect(phase()).toBe("forming");
    act(() => vi.advanceTimersByTime(1));
    expect(phase()).toBe("particles");
    act(() => vi.advanceTimersByTime(1400));
    expect(phase()).toBe("done");
  });
});

describe("the frame loop", () => {
  it("asks for no frame while the page is hidden and resumes when it shows", () => {
    const frames = vi.spyOn(window, "requestAnimationFrame");
    const level = vi.fn(() => 0.5);
    render(<Orb state="listening" getAmplitude={level} />);
    act(() => vi.advanceTimersByTime(160));
    expect(level.mock.calls.length).toBeGreaterThanOrEqual(9);

    act(() => setHidden(true));
    const asked = frames.mock.calls.length;
    const read = level.mock.calls.length;
    act(() => vi.advanceTimersByTime(5000));
    expect(frames.mock.calls.length).toBe(asked);
    expect(level.mock.calls.length).toBe(read);

    act(() => setHidden(false));
    act(() => vi.advanceTimersByTime(160));
    expect(level.mock.calls.length).toBeGreaterThan(read + 5);
  });

  it("keeps running through a level source that throws or lies, and draws the voice from it", () => {
    let call = 0;
    const source = () => {
      call += 1;
      if (call % 3 === 0) throw new Error("device lost");
      return call % 3 === 1 ? NaN : 5;
    };
    const { container } = render(<Orb state="speaking" getAmplitude={source} />);
    act(() => vi.advanceTimersByTime(2000));
    const orb = container.querySelector<HTMLElement>(".vel-orb");
    const before = call;
    act(() => vi.advanceTimersByTime(500));
    expect(call).toBeGreaterThan(before + 20);
    // A third of the readings are clamped to 1, so the halo lights up but stays within range.
    const halo = Number(orb?.style.getPropertyValue("--orb-halo-opacity"));
    expect(halo).toBeGreaterThan(0.05);
    expect(halo).toBeLessThanOrEqual(0.4);
  });

  it("stops asking for frames once unmounted", () => {
    const { unmount } = render(<Orb />);
    act(() => vi.advanceTimersByTime(100));
    unmount();
    const frames = vi.spyOn(window, "requestAnimationFrame");
    act(() => vi.advanceTimersByTime(1000));
    expect(frames).not.toHaveBeenCalled();
  });

  it("draws an unknown state as idle", () => {
    const { container } = render(<Orb state={"dancing" as never} />);
    expect(container.querySelector(".vel-orb")?.getAttribute("data-state")).toBe("idle");
  });
});
