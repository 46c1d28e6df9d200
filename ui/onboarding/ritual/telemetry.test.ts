import { afterEach, describe, expect, it, vi } from "vitest";
import { debugLog, readTelemetry, resetDebugClock, track } from "./telemetry";

describe("the ritual's records", () => {
  afterEach(() => {
    window.localStorage.clear();
    vi.restoreAllMocks();
  });

  it("keeps only the latest 200 events", () => {
    for (let i = 0; i < 205; i += 1) track("step_enter", { step: `S${i}`, elapsed_ms: i }, i);
    const events = readTelemetry();
    expect(events).toHaveLength(200);
    expect(events[0]).toEqual({ t: 5, name: "step_enter", data: { step: "S5", elapsed_ms: 5 } });
  });

  it("starts again over a damaged list", () => {
    window.localStorage.setItem("onb_telemetry.v1", "{oops");
    track("ritual_start", {}, 1);
    expect(readTelemetry()).toHaveLength(1);
  });

  it("logs to the console only when switched on, with its clock and shortened texts", () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => undefined);
    resetDebugClock(1000);
    debugLog("tts", "x", 1200);
    expect(log).not.toHaveBeenCalled();
    window.localStorage.setItem("onb_debug", "1");
    debugLog("tts", "y".repeat(50), 1200);
    expect(log.mock.calls[0][0]).toBe(`%c[ONB +200ms] %c[tts] %c${"y".repeat(42)}…`);
  });
});
