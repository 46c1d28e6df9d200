import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeHost, installFakeHost, type FakeHost } from "../../../tests/fake-host";
import { TITLEBAR_DELAY_MS, useTitlebarTheme } from "./titlebar";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: FakeHost;
let uninstall: () => void;
beforeEach(() => {
  host = createFakeHost();
  uninstall = installFakeHost(host, "main");
});
afterEach(() => {
  uninstall();
  vi.useRealTimers();
});

describe("title bar theme", () => {
  function TitleBar({ dark }: { dark: boolean }) {
    useTitlebarTheme(dark);
    return null;
  }

  it("is sent once at first show, then only the last change of a burst after the delay", async () => {
    vi.useFakeTimers();
    const root: Root = createRoot(document.createElement("div"));
    const sent = () => host.callsTo("desktop_set_titlebar_theme").map((c) => c.args.dark);
    await act(async () => root.render(createElement(TitleBar, { dark: false })));
    expect(sent()).toEqual([false]);

    await act(async () => root.render(createElement(TitleBar, { dark: true })));
    await act(async () => vi.advanceTimersByTime(TITLEBAR_DELAY_MS - 30));
    await act(async () => root.render(createElement(TitleBar, { dark: false })));
    await act(async () => root.render(createElement(TitleBar, { dark: true })));
    await act(async () => vi.advanceTimersByTime(TITLEBAR_DELAY_MS - 1));
    expect(sent()).toEqual([false]);
    await act(async () => vi.advanceTimersByTime(1));
    expect(sent()).toEqual([false, true]);
    act(() => root.unmount());
  });
});

describe("F11", () => {
  it("toggles full screen through the host instead of the web view, once per press", async () => {
    vi.resetModules();
    const { bindFullscreenKey } = await import("./fullscreen");
    bindFullscreenKey();
    bindFullscreenKey();
    const press = (init: KeyboardEventInit) => {
      const event = new KeyboardEvent("keydown", { cancelable: true, ...init });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(press({ key: "F11" })).toBe(true);
    expect(press({ key: "F11", repeat: true })).toBe(true);
    expect(press({ key: "F10" })).toBe(false);
    expect(host.callsTo("desktop_toggle_fullscreen")).toHaveLength(1);
  });
});
