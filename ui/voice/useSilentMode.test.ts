import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../tests/fakebox";
import { makeWavBase64, voiceControls } from "../../tests/fakebox/routes/voice";
import { closeBox, signedInBox } from "../testing/signedInBox";
import type { AudioOutput } from "./audioOutput";
import { useSilentMode } from "./useSilentMode";
import { useTtsQueue } from "./useTtsQueue";

let box: FakeBox;
let played = 0;
const quietSpeakers = (): AudioOutput => ({
  play() {
    played += 1;
    return { done: new Promise(() => undefined), stop: () => undefined };
  },
  level: () => 0,
  release: () => undefined,
});
const gets = () => box.requests("GET", "silent-mode").length;
const tick = (ms: number) => act(() => vi.advanceTimersByTime(ms));
// Testing Library's own waitFor polls on setInterval, which these tests fake.
const waitFor = (check: () => void) =>
  vi.waitFor(async () => {
    await act(async () => undefined);
    check();
  });

beforeEach(async () => {
  // Only the hook's intervals are faked: the requests to the box run on real sockets.
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  played = 0;
  // jsdom has no object URLs; these speakers never read them.
  URL.createObjectURL = () => "blob:test/1";
  URL.revokeObjectURL = () => undefined;
  box = await signedInBox();
});

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  await closeBox(box);
});

async function mounted() {
  const hook = renderHook(() => useSilentMode());
  await waitFor(() => expect(gets()).toBe(1));
  return hook;
}

describe("useSilentMode", () => {
  it("counts a timed silence down to off by itself and asks the box every 30 s", async () => {
    voiceControls(box).silence = box.clock.now() + 3_000;
    const { result } = await mounted();
    await waitFor(() => expect(result.current).toMatchObject({ engaged: true, seconds_left: 3 }));
    expect(result.current.until).not.toBeNull();
    await tick(1_000);
    expect(result.current.seconds_left).toBe(2);
    await tick(2_000);
    expect(result.current).toMatchObject({ engaged: false, until: null, seconds_left: 0 });
    expect(gets()).toBe(1);
    await tick(27_000);
    await waitFor(() => expect(gets()).toBe(2));
    await tick(30_000);
    await waitFor(() => expect(gets()).toBe(3));
  });

  it("engages with the box's answer, shows loading meanwhile, and disengages", async () => {
    const { result } = await mounted();
    box.script("POST", "silent-mode", { delayMs: 100, passthrough: true });
    let engaged: Promise<boolean> = Promise.resolve(false);
    act(() => {
      engaged = result.current.engage("30min");
    });
    expect(result.current.loading).toBe(true);
    await act(async () => expect(await engaged).toBe(true));
    expect(result.current).toMatchObject({ engaged: true, seconds_left: 1800, loading: false });
    expect(box.requests("POST", "silent-mode")[0].body).toEqual({ duration: "30min" });

    await act(async () => expect(await result.current.disengage()).toBe(true));
    expect(result.current).toMatchObject({ engaged: false, until: null, seconds_left: 0 });
    expect(box.requests("DELETE", "silent-mode")).toHaveLength(1);
  });

  it("lets no poll that left before an engage undo it", async () => {
    const { result } = await mounted();
    box.script("GET", "silent-mode", {
      delayMs: 150,
      body: { engaged: false, until: null, seconds_left: 0 },
    });
    let polled: Promise<void> = Promise.resolve();
    act(() => {
      polled = result.current.refresh();
    });
    await act(() => result.current.engage("5min"));
    await act(() => polled);
    expect(result.current).toMatchObject({ engaged: true, seconds_left: 300 });
  });

  it("keeps a silence until switched off without counting it down", async () => {
    const { result } = await mounted();
    await act(() => result.current.engage("until_off"));
    await tick(10_000);
    expect(result.current).toMatchObject({ engaged: true, until: null });
  });

  it("leaves the state as it was when the box refuses a change", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    voiceControls(box).silence = "until_off";
    const { result } = await mounted();
    await waitFor(() => expect(result.current.engaged).toBe(true));
    box.script("DELETE", "silent-mode", { status: 500 });
    await act(async () => expect(await result.current.disengage()).toBe(false));
    expect(result.current).toMatchObject({ engaged: true, loading: false });
  });

  it.each([
    ["a failed poll", { status: 500, body: { detail: "boom" } }],
    ["engaged that is not a boolean", { body: { engaged: "no", seconds_left: 0 } }],
    ["seconds_left that is not a number", { body: { engaged: false, seconds_left: "0" } }],
    ["a body that is not an object", { body: "apagado" }],
  ])("keeps the last state after %s", async (_, step) => {
    voiceControls(box).silence = "until_off";
    const { result } = await mounted();
    await waitFor(() => expect(result.current.engaged).toBe(true));
    box.script("GET", "silent-mode", step);
    await act(() => result.current.refresh());
    expect(result.current).toMatchObject({ engaged: true, until: null });
  });
});

describe("one silent mode for every screen of the page", () => {
  // Three readers as the signed-in app holds them: a page's button, the title bar, a speech queue.
  function readers() {
    return renderHook(() => ({
      button: useSilentMode(),
      titleBar: useSilentMode(),
      queue: useTtsQueue({ output: quietSpeakers }),
    }));
  }

  it("asks the box once at mount and once every 30 s however many screens read it", async () => {
    const { unmount } = readers();
    await waitFor(() => expect(gets()).toBe(1));
    await tick(30_000);
    await waitFor(() => expect(gets()).toBe(2));
    await tick(60_000);
    await waitFor(() => expect(gets()).toBe(4));
    unmount();
    await tick(60_000);
    expect(gets()).toBe(4);
  });

  it("shows a silence engaged or lifted through one reader in every other at once", async () => {
    const { result } = readers();
    await waitFor(() => expect(gets()).toBe(1));
    await act(() => result.current.button.engage("5min"));
    expect(result.current.titleBar).toMatchObject({ engaged: true, seconds_left: 300 });
    // The speech queue is quiet at once: a streamed chunk is dropped, not played.
    act(() => result.current.queue.addToQueue(makeWavBase64(100)));
    expect(played).toBe(0);
    await tick(1_000);
    expect(result.current.button.seconds_left).toBe(299);
    expect(result.current.titleBar.seconds_left).toBe(299);

    await act(() => result.current.titleBar.disengage());
    expect(result.current.button).toMatchObject({ engaged: false, seconds_left: 0 });
    expect(gets()).toBe(1);
  });

  it("keeps the last of two changes made at once, on the box and in every reader", async () => {
    const { result } = readers();
    await waitFor(() => expect(gets()).toBe(1));
    box.script("POST", "silent-mode", { delayMs: 150, passthrough: true });
    await act(() =>
      Promise.all([result.current.button.engage("5min"), result.current.titleBar.engage("1h")]),
    );
    expect(box.requests("POST", "silent-mode").map((r) => r.body)).toEqual([
      { duration: "5min" },
      { duration: "1h" },
    ]);
    expect(result.current.button).toMatchObject({ engaged: true, seconds_left: 3600 });
    expect(result.current.titleBar).toMatchObject({ engaged: true, seconds_left: 3600 });
    await act(() => result.current.button.refresh());
    expect(result.current.titleBar.seconds_left).toBe(3600);
  });
});
