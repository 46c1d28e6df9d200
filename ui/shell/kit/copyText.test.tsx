import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCopied } from "./copyText";

describe("useCopied", () => {
  const writeText = vi.fn<(text: string) => Promise<void>>();

  beforeEach(() => {
    vi.useFakeTimers();
    writeText.mockReset().mockResolvedValue(undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
  });
  afterEach(() => vi.useRealTimers());

  it("shows «Copiado» for its moment, counted again from a second copy", async () => {
    const { result } = renderHook(() => useCopied(1500));
    await act(() => result.current[1]("uno"));
    expect(result.current[0]).toBe(true);
    act(() => vi.advanceTimersByTime(1000));
    await act(() => result.current[1]("dos"));
    act(() => vi.advanceTimersByTime(1000));
    expect(result.current[0]).toBe(true);
    act(() => vi.advanceTimersByTime(500));
    expect(result.current[0]).toBe(false);
    expect(writeText.mock.calls).toEqual([["uno"], ["dos"]]);
  });

  it("claims nothing when the clipboard refused the text", async () => {
    writeText.mockRejectedValue(new Error("denied"));
    const { result } = renderHook(() => useCopied(1500));
    let reached = true;
    await act(async () => {
      reached = await result.current[1]("uno");
    });
    expect(reached).toBe(false);
    expect(result.current[0]).toBe(false);
  });
});
