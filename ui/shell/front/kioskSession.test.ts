// The kiosk page's start against the fake box, with timers that fire when the test says: a box
// that refuses connections is retried after growing waits, any other refusal stops.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { detail, startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { manualTimers } from "../../testing/manualTimers";
import { setMeshBase } from "../client";
import { clearKioskToken } from "../kiosk";
import { isOfflineError } from "./kioskRules";
import { KioskSessionStarter, type KioskSessionView } from "./kioskSession";
import { KIOSK_SESSION_CALLS } from "./useKioskSession";

let box: FakeBox;

beforeEach(async () => {
  box = await startFakeBox();
  setMeshBase(box.url);
  clearKioskToken();
});

afterEach(async () => {
  await box.stop();
});

function starter() {
  const timers = manualTimers();
  const views: KioskSessionView[] = [];
  const start = new KioskSessionStarter({
    ...KIOSK_SESSION_CALLS,
    isOffline: (error) => isOfflineError(error, true),
    timers,
    onChange: (view) => views.push(view),
  });
  return { start, timers, views, last: () => views[views.length - 1] };
}

const sessionTries = () => box.requests("POST", "quick/session").length;

describe("the kiosk session start", () => {
  it("retries a box that refuses connections after 2.5 s growing by 1.4 up to 15 s each", async () => {
    box.scriptAlways("POST", "quick/session", { abort: true });
    const { start, timers, last } = starter();
    await start.start();
    const waits: number[] = [];
    for (let attempt = 1; attempt <= 9; attempt += 1) {
      expect(last()).toEqual({ phase: "offline", attempt });
      const [delay] = timers.delays();
      waits.push(delay);
      timers.fire(delay);
      await vi.waitFor(() => expect(sessionTries()).toBe(attempt + 1));
      await vi.waitFor(() => expect(last()).toEqual({ phase: "offline", attempt: attempt + 1 }));
    }
    const expected = [2500, 3500, 4900, 6860, 9604, 13445.6, 15000, 15000, 15000];
    waits.forEach((wait, i) => expect(wait).toBeCloseTo(expected[i], 6));
    expect(timers.delays()).toHaveLength(1);
  });

  it("tries at once on retry now, drops the pending wait and counts on from the box's answer", async () => {
    box.script("POST", "quick/session", { abort: true }, { abort: true });
    const { start, timers, last } = starter();
    await start.start();
    await start.start();
    expect(last()).toEqual({ phase: "offline", attempt: 2 });
    expect(timers.delays()).toHaveLength(1);
    expect(timers.delays()[0]).toBeCloseTo(3500, 6);
    await start.start();
    await vi.waitFor(() => expect(last().phase).toBe("ready"));
    expect(timers.delays()).toEqual([]);
    expect(sessionTries()).toBe(3);
  });

  it("opens with the workspace and the scenes and devices, and a refused list is empty", async () => {
    box.script("GET", "quick/scenes", { status: 500 });
    const { start, last } = starter();
    await start.start();
    expect(last()).toEqual({
      phase: "ready",
      workspace: { name: box.state.workspace.name, agentName: box.state.agentName },
      scenes: [],
      devices: [
        { id: "luz-sala", name: "Foco de la sala", room: "Sala", on: true },
        { id: "luz-cuarto", name: "Lámpara del cuarto", room: "Dormitorio", on: false },
        { id: "enchufe-cafe", name: "Cafetera", room: "Cocina", on: false },
        { id: "virtual-1", name: "Luz virtual", room: "Sala", on: false },
      ],
    });
  });

  it.each([
    ["the box's detail", { status: 500, body: detail.text("Kiosko apagado") }, "Kiosko apagado"],
    ["a coded detail", { status: 403, body: detail.coded("off", "Sin kiosko") }, "Sin kiosko"],
  ])("stops on another failure with %s", async (_case, answer, message) => {
    box.script("POST", "quick/session", answer);
    const { start, timers, last } = starter();
    await start.start();
    expect(last()).toEqual({ phase: "error", message });
    expect(timers.delays()).toEqual([]);
  });

  it("stops retrying once stopped, and a try in flight changes nothing", async () => {
    box.scriptAlways("POST", "quick/session", { abort: true });
    const { start, timers, views } = starter();
    await start.start();
    const running = start.start();
    start.stop();
    await running;
    expect(timers.delays()).toEqual([]);
    expect(views).toHaveLength(1);
  });
});
