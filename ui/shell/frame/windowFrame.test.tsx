import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { fakeHostForTest } from "../../testing/fakeHost";
import { useOwnTitleBar, useWindowMaximized } from "./windowFrame";

afterEach(cleanup);

const flush = () => act(async () => undefined);

describe("useOwnTitleBar", () => {
  it("takes the main window's decorations off while mounted and puts them back after", async () => {
    const host = fakeHostForTest("main");
    const hook = renderHook(() => useOwnTitleBar());
    await flush();
    hook.unmount();
    await flush();
    expect(host.callsTo("shell.window.set_decorations").map((call) => call.args)).toEqual([
      { decorations: false },
      { decorations: true },
    ]);
  });

  it("leaves the other windows alone", async () => {
    const island = fakeHostForTest("island");
    renderHook(() => useOwnTitleBar()).unmount();
    await flush();
    expect(island.calls.filter((call) => call.name === "shell.window.set_decorations")).toEqual([]);
  });

  it("survives a host that refuses the change", async () => {
    const host = fakeHostForTest("main").fail("shell.window.set_decorations", "sin ventana");
    renderHook(() => useOwnTitleBar()).unmount();
    await flush();
    expect(host.calls.filter((call) => call.name === "shell.window.set_decorations")).toHaveLength(
      2,
    );
  });

  it("does nothing in a plain browser", () => {
    expect(() => renderHook(() => useOwnTitleBar()).unmount()).not.toThrow();
  });
});

describe("useWindowMaximized", () => {
  it("reads the window at mount and again after each resize of the page", async () => {
    const host = fakeHostForTest("main");
    let maximized = false;
    host.handle("shell.window.is_maximized", () => maximized);
    const { result } = renderHook(() => useWindowMaximized());
    await waitFor(() => expect(host.callsTo("shell.window.is_maximized")).toHaveLength(1));
    expect(result.current).toBe(false);

    maximized = true;
    act(() => void window.dispatchEvent(new Event("resize")));
    await waitFor(() => expect(result.current).toBe(true));
  });

  it("keeps its last answer when the question fails", async () => {
    const host = fakeHostForTest("main").fail("shell.window.is_maximized", "sin ventana");
    const { result } = renderHook(() => useWindowMaximized());
    await waitFor(() => expect(host.calls.length).toBeGreaterThan(0));
    await flush();
    expect(result.current).toBe(false);
  });
});
