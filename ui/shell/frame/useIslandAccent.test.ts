import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHostForTest } from "../../testing/fakeHost";
import { useIslandAccent } from "./useIslandAccent";

beforeEach(() => {
  vi.useFakeTimers();
  document.documentElement.style.setProperty("--accent", " #0369a1");
});

afterEach(() => {
  vi.useRealTimers();
  document.documentElement.style.removeProperty("--accent");
});

describe("the classic shell's accent on the island", () => {
  it("goes out 120 ms after the shell mounts and again on each hello, until it unmounts", async () => {
    const host = fakeHostForTest();
    const sent = () =>
      host
        .callsTo("shell.event.emit")
        .filter((c) => c.args.event === "island:accent")
        .map((c) => c.args.payload);
    const { unmount } = renderHook(() => useIslandAccent());
    await act(() => vi.advanceTimersByTimeAsync(119));
    expect(sent()).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(sent()).toEqual(["#0369a1"]);
    host.emit("island:hello", true);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(sent()).toEqual(["#0369a1", "#0369a1"]);
    unmount();
    host.emit("island:hello", true);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(sent()).toHaveLength(2);
  });
});
