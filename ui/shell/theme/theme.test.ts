import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  applyV3Color,
  contrastRatio,
  readableInk,
  themePresets,
  findThemePreset,
  getOrbColors,
  getV3ColorId,
  getV3Mode,
  setV3Color,
  THEME_TRANSITION_MS,
  useDarkMode,
  useThemePreset,
  useV3ModeSync,
  v3ColorAverage,
} from "./index";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const root = document.documentElement;

afterEach(() => {
  window.localStorage.clear();
  root.className = "";
  root.removeAttribute("style");
  document.getElementById("v3-color")?.remove();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** Renders a hook in a throwaway component and gives its latest value. */
async function renderHook<T>(hook: () => T): Promise<{ current: () => T; unmount: () => void }> {
  let value: T;
  function Probe() {
    value = hook();
    return null;
  }
  const container: Root = createRoot(document.createElement("div"));
  await act(async () => container.render(createElement(Probe)));
  return { current: () => value, unmount: () => act(() => container.unmount()) };
}

describe("classic colour presets", () => {
  it("shows sky for a stored id that no longer exists and keeps that id stored", async () => {
    window.localStorage.setItem("la_theme", "carmesi");
    const hook = await renderHook(useThemePreset);
    expect(hook.current().themeId).toBe("sky");
    expect(root.style.getPropertyValue("--accent")).toBe("#0369a1");
    expect(window.localStorage.getItem("la_theme")).toBe("carmesi");

    await act(async () => hook.current().setTheme("forest"));
    expect(window.localStorage.getItem("la_theme")).toBe("forest");
    expect(
      ["--accent", "--accent-hover", "--accent-light", "--accent-light-fg"].map((p) =>
        root.style.getPropertyValue(p),
      ),
    ).toEqual(["#15803d", "#166534", "#dcfce7", "#166534"]);
    hook.unmount();
  });

  it("falls back to sky for missing ids", () => {
    expect(findThemePreset(null).id).toBe("sky");
    expect(findThemePreset("rose").name).toBe("Rosa");
  });
});

describe("classic dark mode", () => {
  it("opens in the stored mode without the cross-fade, and cross-fades a switch for 320 ms", async () => {
    vi.useFakeTimers();
    window.localStorage.setItem("darkMode", "true");
    const hook = await renderHook(useDarkMode);
    expect(hook.current().dark).toBe(true);
    expect(root.classList.contains("dark")).toBe(true);
    expect(root.classList.contains("theme-transition")).toBe(false);

    await act(async () => hook.current().toggleDark());
    expect(root.classList.contains("dark")).toBe(false);
    expect(root.classList.contains("theme-transition")).toBe(true);
    expect(window.localStorage.getItem("darkMode")).toBe("false");
    await act(async () => vi.advanceTimersByTime(THEME_TRANSITION_MS - 1));
    expect(root.classList.contains("theme-transition")).toBe(true);
    await act(async () => vi.advanceTimersByTime(1));
    expect(root.classList.contains("theme-transition")).toBe(false);
    hook.unmount();
  });
});

describe("v3 colour presets", () => {
  it("averages the first two colours per channel, rounding half up, in lower case", () => {
    expect(v3ColorAverage("#B8F7C9", "#35C98A")).toBe("#77e0aa");
    expect(v3ColorAverage("#000000", "#010101")).toBe("#010101");
  });

  it("writes the orb colours into its own style element and empties it again for ocean", () => {
    applyV3Color("forest");
    const style = document.getElementById("v3-color");
    expect(style?.textContent).toBe(".v3{--o1:#B8F7C9;--o2:#35C98A;--o3:#127A6A;--o4:#77e0aa;}");
    expect(getOrbColors()).toEqual(["#B8F7C9", "#35C98A", "#127A6A", "#77e0aa"]);

    applyV3Color("ocean");
    expect(document.querySelectorAll("#v3-color")).toHaveLength(1);
    expect(style?.textContent).toBe("");
    expect(getOrbColors()).toEqual(["#6FE0FF", "#4A78FF", "#8A5CFF", "#39B4FF"]);

    applyV3Color("no-existe");
    expect(getOrbColors()[0]).toBe("#6FE0FF");
  });

  it("stores, applies and announces a choice; an unknown stored id reads as ocean", () => {
    const announced = vi.fn();
    window.addEventListener("v3:color", announced);
    setV3Color("rose");
    window.removeEventListener("v3:color", announced);
    expect(getV3ColorId()).toBe("rose");
    expect(announced).toHaveBeenCalledTimes(1);
    window.localStorage.setItem("v3_color", "magenta");
    expect(getV3ColorId()).toBe("ocean");
  });
});

describe("v3 mode", () => {
  it.each([
    [null, null, "light"],
    [null, "true", "dark"],
    ["oscuro", "true", "dark"],
    ["system", "true", "system"],
    ["light", "true", "light"],
  ])("v3_modo %s with darkMode %s reads as %s", (mode, dark, expected) => {
    if (mode !== null) window.localStorage.setItem("v3_modo", mode);
    if (dark !== null) window.localStorage.setItem("darkMode", dark);
    expect(getV3Mode()).toBe(expected);
  });

  it("follows the system and the v3:modo event by toggling the classic dark flag", async () => {
    let systemDark = false;
    const changeListeners = new Set<() => void>();
    vi.stubGlobal("matchMedia", () => ({
      get matches() {
        return systemDark;
      },
      addEventListener: (_: string, l: () => void) => changeListeners.add(l),
      removeEventListener: (_: string, l: () => void) => changeListeners.delete(l),
    }));
    window.localStorage.setItem("v3_modo", "system");
    const hook = await renderHook(() => {
      const mode = useDarkMode();
      useV3ModeSync(mode.dark, mode.toggleDark);
      return mode.dark;
    });
    expect(hook.current()).toBe(false);

    systemDark = true;
    await act(async () => changeListeners.forEach((l) => l()));
    expect(hook.current()).toBe(true);

    window.localStorage.setItem("v3_modo", "light");
    await act(async () => window.dispatchEvent(new Event("v3:modo")));
    expect(hook.current()).toBe(false);
    hook.unmount();
  });
});

describe("the ink on a chosen accent", () => {
  // The first run's buttons wear the theme's middle colour; white read at 2.3:1 on the green one.
  const accents: [string, string][] = [
    ...themePresets.map((p): [string, string] => [p.id, p.preview[1] ?? ""]),
    ["fallback", "#7dd3fc"],
  ];
  it.each(accents)("%s (%s) gets a label that reads at 4.5:1 at least", (_, accent) => {
    expect(contrastRatio(readableInk(accent), accent)).toBeGreaterThanOrEqual(4.5);
  });

  it("keeps white on a dark accent and on a colour it cannot read", () => {
    expect([readableInk("#1d4ed8"), readableInk("var(--accent)")]).toEqual(["#ffffff", "#ffffff"]);
  });
});
