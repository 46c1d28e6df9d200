// What the kiosk page tells the island, recorded on a fake clock: the greeting, the voice state,
// the level's spacing, the answers to a hello and the accent after a theme change.
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { VoiceState } from "../../voice";
import { useKioskIsland, type KioskIsland, type KioskIslandInput } from "./useKioskIsland";

interface Call {
  name: string;
  args: unknown[];
  at: number;
}

function recordedIsland() {
  const calls: Call[] = [];
  const hellos = new Set<() => void>();
  const record =
    (name: string) =>
    (...args: unknown[]) =>
      void calls.push({ name, args, at: Date.now() });
  const island: KioskIsland = {
    emitIslandNotify: record("notify"),
    emitIslandState: record("state"),
    emitIslandAmplitude: record("amplitude"),
    emitIslandAccent: record("accent"),
    emitIslandVoz: record("voz"),
    repositionIsland: record("reposition"),
    pushMainVisibility: record("visibility"),
    onIslandHello: (handler) => {
      hellos.add(handler);
      return () => hellos.delete(handler);
    },
  };
  const named = (name: string) => calls.filter((call) => call.name === name);
  return { island, calls, named, hello: () => hellos.forEach((handler) => handler()), hellos };
}

beforeEach(() => {
  vi.useFakeTimers({ now: 0 });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function mountIsland(start: Partial<KioskIslandInput> = {}) {
  const recorded = recordedIsland();
  let level = 0;
  const initial: KioskIslandInput = {
    island: recorded.island,
    state: "idle",
    getAmplitude: () => (level += 0.01),
    dark: false,
    themeId: "indigo",
    accent: () => "#6366f1",
    now: () => Date.now(),
    ...start,
  };
  const hook = renderHook((props: KioskIslandInput) => useKioskIsland(props), {
    initialProps: initial,
  });
  const change = (patch: Partial<KioskIslandInput>) => hook.rerender({ ...initial, ...patch });
  return { ...recorded, hook, change };
}

const passes = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

describe("the kiosk page's island", () => {
  it("is greeted 1.6 s after the page opens, once", () => {
    const { named } = mountIsland();
    passes(1599);
    expect(named("notify")).toEqual([]);
    passes(1);
    expect(named("notify").map((call) => call.args)).toEqual([
      [{ title: "Velmora", body: "Listo para ayudarte" }],
    ]);
    passes(10_000);
    expect(named("notify")).toHaveLength(1);
  });

  it("hears every state, and is put back in place when listening or speaking begins", () => {
    const { named, change } = mountIsland();
    const states: VoiceState[] = [
      "listening",
      "processing",
      "speaking",
      "speaking",
      "idle",
      "speaking",
    ];
    let current: Partial<KioskIslandInput> = {};
    for (const state of states) {
      current = { ...current, state };
      change(current);
    }
    expect(named("state").map((call) => call.args[0])).toEqual([
      "idle",
      "listening",
      "processing",
      "speaking",
      "idle",
      "speaking",
    ]);
    expect(named("reposition")).toHaveLength(3);
  });

  it("gets the level while the voice is busy, never closer than 33 ms, and none when idle", () => {
    const { named, change } = mountIsland();
    change({ state: "speaking" });
    passes(1000);
    const levels = named("amplitude");
    expect(levels.length).toBeGreaterThanOrEqual(29);
    for (let i = 1; i < levels.length; i += 1) {
      expect(levels[i].at - levels[i - 1].at).toBeGreaterThanOrEqual(33);
    }
    change({ state: "idle" });
    const count = named("amplitude").length;
    passes(1000);
    expect(named("amplitude")).toHaveLength(count);
  });

  it("keeps the spacing when the page's timer runs late and then catches up", () => {
    // The clock each tick reads: a late tick at 90 ms, then three in a hurry, then one on time.
    const readings = [0, 90, 100, 110, 120, 160];
    let reading = 0;
    let clock = 0;
    const now = () => (clock = readings[Math.min(reading++, readings.length - 1)]);
    const sentAt: number[] = [];
    const getAmplitude = () => (sentAt.push(clock), 0.5);
    const { change } = mountIsland({ now, getAmplitude });
    change({ state: "listening", now, getAmplitude });
    passes(33 * readings.length);
    expect(sentAt.slice(0, 3)).toEqual([0, 90, 160]);
  });

  it("answers a hello with the state, the main window's visibility and the accent", () => {
    const { calls, hello, change } = mountIsland();
    change({ state: "listening" });
    passes(200);
    calls.length = 0;
    hello();
    expect(calls.map((call) => [call.name, ...call.args])).toEqual([
      ["state", "listening"],
      ["visibility"],
      ["accent", "#6366f1"],
    ]);
  });

  it("sends the accent 120 ms after a theme or dark-mode change", () => {
    const { named, change } = mountIsland();
    passes(120);
    expect(named("accent")).toHaveLength(1);
    change({ themeId: "rose", accent: () => "#f43f5e" });
    passes(119);
    expect(named("accent")).toHaveLength(1);
    passes(1);
    expect(named("accent").map((call) => call.args[0])).toEqual(["#6366f1", "#f43f5e"]);
    change({ themeId: "rose", dark: true, accent: () => "#fb7185" });
    passes(120);
    expect(named("accent").map((call) => call.args[0])).toEqual(["#6366f1", "#f43f5e", "#fb7185"]);
  });

  it("stops listening for hellos when the page goes", () => {
    const { hellos, hook } = mountIsland();
    expect(hellos.size).toBe(1);
    hook.unmount();
    expect(hellos.size).toBe(0);
  });

  it("gets the v3 captions once for each change of what is heard, said or done, and on a hello instead of the accent", () => {
    const blank = { oye: "", dice: "", hace: "" };
    const { named, hello, change } = mountIsland({ captions: blank });
    const steps = [
      { oye: "qué", dice: "", hace: "" },
      { oye: "qué hora es", dice: "", hace: "" },
      { oye: "qué hora es", dice: "", hace: "Buscando" },
      { oye: "qué hora es", dice: "", hace: "Buscando" },
      { oye: "qué hora es", dice: "Son", hace: "" },
      { oye: "qué hora es", dice: "Son las diez", hace: "" },
    ];
    for (const captions of steps) change({ captions: { ...captions } });
    expect(named("voz").map((call) => call.args[0])).toEqual([
      blank,
      steps[0],
      steps[1],
      steps[2],
      steps[4],
      steps[5],
    ]);
    hello();
    expect(named("voz").at(-1)?.args[0]).toEqual(steps[5]);
    passes(1000);
    expect(named("accent")).toEqual([]);
  });
});
