import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { pendingCounts } from "../../../tests/fakebox/routes/organiser";
import { clearSession, setMeshBase, setSessionTokens } from "../client";
import { COUNTS_EVENT, readPendingCounts, usePendingCounts } from "./usePendingCounts";

let box: FakeBox;
let visibility: DocumentVisibilityState = "visible";
const asked = () => box.requests("GET", "pendings/conteo").length;
// Testing Library's own waitFor polls on setInterval, which these tests fake.
const waitFor = (check: () => void) =>
  vi.waitFor(async () => {
    await act(async () => undefined);
    check();
  });

async function signIn(profileId: string) {
  const reply = box.state.sessionReply(profileId, null);
  await setSessionTokens(String(reply.access_token), String(reply.refresh_token));
}

beforeEach(async () => {
  // Only the poll is faked: the requests to the box run on real sockets.
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
  visibility = "visible";
  box = await startFakeBox();
  setMeshBase(box.url);
});

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  await clearSession();
  await box.stop();
});

describe("readPendingCounts", () => {
  it.each([
    [
      { pendientes: 3, perdidos: 2 },
      { pendientes: 3, perdidos: 2 },
    ],
    [
      { pendientes: "3", perdidos: null },
      { pendientes: 0, perdidos: 0 },
    ],
    [{ pendientes: -1 }, { pendientes: -1, perdidos: 0 }],
    [null, { pendientes: 0, perdidos: 0 }],
    [[4, 5], { pendientes: 0, perdidos: 0 }],
  ])("reads %j as %j", (body, counts) => {
    expect(readPendingCounts(body)).toEqual(counts);
  });
});

describe("usePendingCounts", () => {
  it("asks at mount, on a tab change, every 30 s while visible and on the page's event", async () => {
    await signIn("p-ana");
    Object.assign(pendingCounts(box), { pendientes: 4, perdidos: 1 });
    const { result, rerender } = renderHook(({ tab }) => usePendingCounts(tab), {
      initialProps: { tab: "landing" },
    });
    await waitFor(() => expect(result.current).toEqual({ pendientes: 4, perdidos: 1 }));
    expect(asked()).toBe(1);

    rerender({ tab: "chat" });
    await waitFor(() => expect(asked()).toBe(2));

    pendingCounts(box).pendientes = 2;
    await act(() => vi.advanceTimersByTime(30_000));
    await waitFor(() => expect(result.current.pendientes).toBe(2));
    expect(asked()).toBe(3);

    visibility = "hidden";
    await act(() => vi.advanceTimersByTime(60_000));
    expect(asked()).toBe(3);
    visibility = "visible";
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    await waitFor(() => expect(asked()).toBe(4));

    act(() => void window.dispatchEvent(new CustomEvent(COUNTS_EVENT)));
    await waitFor(() => expect(asked()).toBe(5));
  });

  it("keeps the last counts when the box fails or refuses", async () => {
    await signIn("p-ana");
    Object.assign(pendingCounts(box), { pendientes: 4, perdidos: 1 });
    const { result } = renderHook(() => usePendingCounts("landing"));
    await waitFor(() => expect(result.current.pendientes).toBe(4));

    box.script("GET", "pendings/conteo", { status: 500, body: { detail: "caída" } });
    await act(() => vi.advanceTimersByTime(30_000));
    await waitFor(() => expect(asked()).toBe(2));
    box.script("GET", "pendings/conteo", { abort: true });
    await act(() => vi.advanceTimersByTime(30_000));
    await waitFor(() => expect(asked()).toBe(3));
    await act(async () => undefined);
    expect(result.current).toEqual({ pendientes: 4, perdidos: 1 });
  });

  it("stays at zero for a role the box refuses the counts", async () => {
    await signIn("p-luis");
    pendingCounts(box).pendientes = 9;
    const { result } = renderHook(() => usePendingCounts("landing"));
    await waitFor(() => expect(box.requests("GET", "pendings/conteo")[0]?.status).toBe(403));
    await act(async () => undefined);
    expect(result.current).toEqual({ pendientes: 0, perdidos: 0 });
  });
});
