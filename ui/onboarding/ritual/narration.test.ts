import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { lineMinimumMs, narrateStep, playMonologue, type MonologueEnd } from "./narration";

const never = new Promise<void>(() => undefined);

function scene(speakPlan: ("ok" | "fail" | "hang")[], reduced = false) {
  const calls: string[] = [];
  let speaking = false;
  const stopAll = vi.fn(() => {
    speaking = false;
  });
  const deps = {
    reduced,
    stopAll,
    isSpeaking: () => speaking,
    speak: (text: string) => {
      calls.push(text);
      const plan = speakPlan[calls.length - 1] ?? "fail";
      if (plan === "hang") {
        speaking = true;
        return new Promise<boolean>(() => undefined);
      }
      return new Promise<boolean>((resolve) => setTimeout(() => resolve(plan === "ok"), 1000));
    },
  };
  return { calls, deps, stopAll, stopSpeaking: () => (speaking = false) };
}

async function run(text: string, deps: Parameters<typeof playMonologue>[1]) {
  let end: MonologueEnd | null = null;
  void playMonologue(text, deps).then((value) => (end = value));
  return { end: () => end };
}

describe("a monologue line", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("waits out its minimum time even when the speech ended sooner", async () => {
    const text = "x".repeat(40); // 2,800 ms
    const { deps } = scene(["ok"]);
    const line = await run(text, { ...deps, skipped: never });
    await vi.advanceTimersByTimeAsync(2799);
    expect(line.end()).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(line.end()).toBe("played");
  });

  it("caps the minimum at 9 s", () => {
    expect(lineMinimumMs("x".repeat(10))).toBe(1150);
    expect(lineMinimumMs("x".repeat(500))).toBe(9000);
  });

  it("tries a failed line once more, then moves on silently", async () => {
    const { deps, calls } = scene(["fail", "fail", "ok"]);
    const line = await run("hola", { ...deps, skipped: never });
    await vi.advanceTimersByTimeAsync(2000);
    expect(calls).toHaveLength(2);
    expect(line.end()).toBe("silent");
  });

  it("counts a retry that plays as played", async () => {
    const { deps, calls } = scene(["fail", "ok"]);
    const line = await run("hola", { ...deps, skipped: never });
    await vi.advanceTimersByTimeAsync(2000);
    expect(calls).toHaveLength(2);
    expect(line.end()).toBe("played");
  });

  it("does not retry or wait for speech with reduced motion", async () => {
    const { deps, calls } = scene(["hang"], true);
    const line = await run("hola", { ...deps, skipped: never });
    await vi.advanceTimersByTimeAsync(lineMinimumMs("hola"));
    expect(line.end()).toBe("silent");
    expect(calls).toHaveLength(1);
  });

  it("keeps a line that still sounds 21 s past its time, checking every 5 s, then cuts a stalled one", async () => {
    const { deps, stopAll, stopSpeaking } = scene(["hang"]);
    const line = await run("hola", { ...deps, skipped: never });
    await vi.advanceTimersByTimeAsync(lineMinimumMs("hola") + 21_000 + 4_999);
    expect(line.end()).toBeNull();
    stopSpeaking();
    await vi.advanceTimersByTimeAsync(1);
    expect(line.end()).toBe("stalled");
    expect(stopAll).toHaveBeenCalled();
  });

  it("moves on at once when a speech that never starts reaches the safety", async () => {
    const deps = {
      reduced: false,
      stopAll: vi.fn(),
      isSpeaking: () => false,
      speak: () => new Promise<boolean>(() => undefined),
    };
    const line = await run("hola", { ...deps, skipped: never });
    await vi.advanceTimersByTimeAsync(lineMinimumMs("hola") + 21_000);
    expect(line.end()).toBe("stalled");
  });

  it("ends at a tap and stops the speech", async () => {
    const { deps, stopAll } = scene(["hang"]);
    let tap: () => void = () => undefined;
    const skipped = new Promise<void>((resolve) => {
      tap = resolve;
    });
    const line = await run("hola", { ...deps, skipped });
    await vi.advanceTimersByTimeAsync(100);
    tap();
    await vi.advanceTimersByTimeAsync(0);
    expect(line.end()).toBe("skipped");
    expect(stopAll).toHaveBeenCalled();
  });
});

describe("when a step's form shows", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function step(speechMs: number | null) {
    const showForm = vi.fn();
    const speak = () =>
      speechMs === null
        ? new Promise<void>(() => undefined)
        : new Promise<void>((resolve) => setTimeout(resolve, speechMs));
    const now = narrateStep("¿Cómo te llamas?", { speak, showForm });
    return { showForm, now };
  }

  it.each([
    ["a short line", 1000, 1150],
    ["a line that ends just before the cap", 3100, 3200],
    ["a line that never ends", null, 3200],
  ])("%s: at %i ms", async (_, speechMs, at) => {
    const { showForm } = step(speechMs);
    await vi.advanceTimersByTimeAsync(at - 1);
    expect(showForm).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(showForm).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(5000);
    expect(showForm).toHaveBeenCalledTimes(1);
  });

  it("shows at once on a tap, and only once", async () => {
    const { showForm, now } = step(1000);
    now();
    expect(showForm).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(5000);
    expect(showForm).toHaveBeenCalledTimes(1);
  });
});
