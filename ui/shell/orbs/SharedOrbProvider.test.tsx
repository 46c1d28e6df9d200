import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { withRenderErrorsExpected } from "../../testing/renderErrors";
import { BrandOrb } from "./BrandOrb";
import { OrbAnchor } from "./OrbAnchor";
import { SharedOrbProvider } from "./SharedOrbProvider";

// jsdom lays nothing out: each anchor's box is read from its inline width and top margin instead.
beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (
    this: HTMLElement,
  ) {
    const top = parseFloat(this.style.marginTop) || 0;
    const size = Number(this.style.width.replace("px", "")) || 0;
    return {
      left: 10,
      top,
      width: size,
      height: size,
      right: 10 + size,
      bottom: top + size,
    } as DOMRect;
  });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const floating = () => document.querySelector<HTMLElement>("[data-orb-float]");

describe("SharedOrbProvider", () => {
  it("refuses an anchor outside it", () => {
    withRenderErrorsExpected(() => {
      vi.spyOn(console, "error").mockImplementation(() => {});
      expect(() => render(<OrbAnchor size={40} />)).toThrow(
        "OrbAnchor must be used inside <SharedOrbProvider>",
      );
    });
  });

  it("shows the orb over the anchor, forwards clicks to it, and fades out with none left", () => {
    const first = vi.fn();
    const { rerender } = render(
      <SharedOrbProvider>
        <OrbAnchor id="a" size={60} onClick={first} style={{ marginTop: 100 }} />
      </SharedOrbProvider>,
    );
    expect(floating()?.dataset.anchor).toBe("a");
    expect(floating()?.style.opacity).toBe("1");
    expect(floating()?.style.pointerEvents).toBe("auto");
    expect(floating()?.style.transform).toBe(
      `translate(${10 + 30 - 190}px, ${100 + 30 - 190}px) scale(${60 / 380})`,
    );

    // A fresh handler reaches the orb without any change of look.
    const second = vi.fn();
    rerender(
      <SharedOrbProvider>
        <OrbAnchor id="a" size={60} onClick={second} style={{ marginTop: 100 }} />
      </SharedOrbProvider>,
    );
    fireEvent.click(floating()?.querySelector(".vel-orb") as Element);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);

    rerender(<SharedOrbProvider />);
    expect(floating()?.dataset.anchor).toBeUndefined();
    expect(floating()?.style.opacity).toBe("0");
    expect(floating()?.style.pointerEvents).toBe("none");
  });

  it("keeps the orb on the anchor in view and hands it to the scrolled-out one when that leaves", () => {
    const page = (first: boolean) => (
      <SharedOrbProvider>
        {first && <OrbAnchor id="in-view" size={60} style={{ marginTop: 100 }} />}
        <OrbAnchor id="below" size={60} style={{ marginTop: 5000 }} />
      </SharedOrbProvider>
    );
    const { rerender } = render(page(true));
    expect(floating()?.dataset.anchor).toBe("in-view");
    rerender(page(false));
    expect(floating()?.dataset.anchor).toBe("below");
    expect(floating()?.style.transform).toContain(`${5000 + 30 - 190}px`);
  });

  it("follows its anchor when layout alone moves it, within the frame after", () => {
    render(
      <SharedOrbProvider>
        <OrbAnchor id="a" size={60} style={{ marginTop: 100 }} />
      </SharedOrbProvider>,
    );
    const anchor = [...document.querySelectorAll<HTMLElement>("*")].find(
      (element) => element.style.marginTop === "100px",
    );
    if (!anchor) throw new Error("no anchor");
    anchor.style.marginTop = "300px";
    act(() => {
      vi.advanceTimersToNextFrame();
      vi.advanceTimersByTime(1);
    });
    expect(floating()?.style.transform).toBe(
      `translate(${10 + 30 - 190}px, ${300 + 30 - 190}px) scale(${60 / 380})`,
    );
  });

  it("glides to the next anchor when the one it sits on unmounts mid-glide", () => {
    const { rerender } = render(
      <SharedOrbProvider>
        <OrbAnchor id="a" size={60} />
      </SharedOrbProvider>,
    );
    rerender(
      <SharedOrbProvider>
        <OrbAnchor id="a" size={60} />
        <OrbAnchor id="b" size={100} />
      </SharedOrbProvider>,
    );
    expect(floating()?.dataset.anchor).toBe("b");
    expect(floating()?.style.transition).toContain("820ms");
    act(() => vi.advanceTimersByTime(300));
    rerender(
      <SharedOrbProvider>
        <OrbAnchor id="a" size={60} />
      </SharedOrbProvider>,
    );
    // Straight on to the remaining anchor, not left where "b" was.
    expect(floating()?.dataset.anchor).toBe("a");
    expect(floating()?.style.transform).toContain(`scale(${60 / 380})`);
    expect(floating()?.style.transition).toContain("820ms");
    act(() => vi.advanceTimersByTime(820));
    expect(floating()?.style.transition).not.toContain("transform");
  });
  it("moves without gliding when the system asks for reduced motion", () => {
    vi.spyOn(window, "matchMedia").mockImplementation(
      (query: string) =>
        ({
          matches: query.includes("reduced-motion"),
          addEventListener() {},
          removeEventListener() {},
        }) as unknown as MediaQueryList,
    );
    const page = (second: boolean) => (
      <SharedOrbProvider>
        <OrbAnchor id="a" size={60} />
        {second && <OrbAnchor id="b" size={100} />}
      </SharedOrbProvider>
    );
    const { rerender } = render(page(false));
    rerender(page(true));
    expect(floating()?.dataset.anchor).toBe("b");
    expect(floating()?.style.transform).toContain(`scale(${100 / 380})`);
    expect(floating()?.style.transition).not.toContain("transform");
  });
});

describe("BrandOrb", () => {
  it("is a button that clicks on Enter and Space and shows the initial while the orb is elsewhere", () => {
    const click = vi.fn();
    const page = (hero: boolean) => (
      <SharedOrbProvider>
        <BrandOrb anchorId="brand-orb-sidebar" size={40} onClick={click} fallbackLetter="V" />
        {hero && <OrbAnchor id="hero" size={200} />}
      </SharedOrbProvider>
    );
    const { rerender } = render(page(false));
    const button = screen.getByRole("button", { name: "Asistente" });
    expect(button.tabIndex).toBe(0);
    fireEvent.keyDown(button, { key: "Enter" });
    fireEvent.keyDown(button, { key: " " });
    fireEvent.keyDown(button, { key: "a" });
    expect(click).toHaveBeenCalledTimes(2);
    // It holds the orb, so its letter is hidden under it.
    expect(button.textContent).toBe("");

    rerender(page(true));
    expect(floating()?.dataset.anchor).toBe("hero");
    expect(button.textContent).toBe("V");
    rerender(page(false));
    expect(floating()?.dataset.anchor).toBe("brand-orb-sidebar");
    expect(button.textContent).toBe("");
  });

  it("pulses once per change of its trigger, not on mount", () => {
    const { rerender } = render(
      <SharedOrbProvider>
        <BrandOrb size={40} pulseTrigger={0} />
      </SharedOrbProvider>,
    );
    const button = screen.getByRole("button");
    act(() => vi.advanceTimersByTime(50));
    expect(button.className).not.toContain("vel-orb-pulse");
    rerender(
      <SharedOrbProvider>
        <BrandOrb size={40} pulseTrigger={1} />
      </SharedOrbProvider>,
    );
    act(() => vi.advanceTimersByTime(20));
    expect(button.className).toContain("vel-orb-pulse");
    act(() => vi.advanceTimersByTime(520));
    expect(button.className).not.toContain("vel-orb-pulse");
  });
});
