import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { manualTimers } from "../../testing/manualTimers";
import { probeLive, ReachabilityMonitor, type Reachability } from "./reachability";

let box: FakeBox;
beforeEach(async () => {
  box = await startFakeBox();
});
afterEach(async () => {
  await box.stop();
});

describe("box reachability", () => {
  it("checks every 3 s while down, then shows the recovery for 2.4 s", async () => {
    const timers = manualTimers();
    const states: Reachability[] = [];
    const monitor = new ReachabilityMonitor({
      check: () => probeLive(`${box.url}/api/v1/health/live`),
      timers,
      onChange: (s) => states.push(s),
    });
    box.script("GET", "health/live", { status: 503 }, { abort: true });
    await monitor.checkNow();
    expect(states.at(-1)).toEqual({ reachable: false, recovered: false });
    expect(timers.delays()).toEqual([3000]);
    timers.fire(3000);
    await vi.waitFor(() => expect(box.requests("GET", "health/live")).toHaveLength(2));
    await vi.waitFor(() => expect(timers.delays()).toEqual([3000]));
    timers.fire(3000);
    await vi.waitFor(() => expect(states.at(-1)).toEqual({ reachable: true, recovered: true }));
    expect(timers.delays().sort()).toEqual([2400, 8000]);
    timers.fire(2400);
    expect(states.at(-1)).toEqual({ reachable: true, recovered: false });
    monitor.stop();
  });

  it("goes down at once when the browser reports it is offline", () => {
    const states: Reachability[] = [];
    const monitor = new ReachabilityMonitor({
      check: async () => true,
      timers: manualTimers(),
      onChange: (s) => states.push(s),
    });
    monitor.offline();
    expect(states).toEqual([{ reachable: false, recovered: false }]);
  });
});
