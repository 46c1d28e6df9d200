import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../tests/fakebox";
import { voiceControls } from "../../tests/fakebox/routes/voice";
import { clearSession, setMeshBase, setSessionTokens } from "../shell/client";
import { useSilentMode } from "./useSilentMode";

let box: FakeBox;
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
  box = await startFakeBox();
  setMeshBase(box.url);
  const reply = box.state.sessionReply("p-ana", null);
  await setSessionTokens(String(reply.access_token), String(reply.refresh_token));
});

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  await clearSession();
  await box.stop();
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
