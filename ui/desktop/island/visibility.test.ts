import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHostForTest } from "../../testing/fakeHost";
import {
  createMainVisibility,
  initMainVisibilitySync,
  mainVisibleNow,
  type MainVisibilityDeps,
} from "./visibility";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** A main window whose answers the test sets, and what the rule reported. */
function scene() {
  const window = {
    front: true,
    minimized: false as boolean | Error,
    visible: true as boolean | Error,
  };
  const reported: boolean[] = [];
  const answer = (value: boolean | Error) =>
    value instanceof Error ? Promise.reject(value.message) : Promise.resolve(value);
  const deps: MainVisibilityDeps = {
    pageInFront: () => window.front,
    isMinimized: () => answer(window.minimized),
    isVisible: () => answer(window.visible),
    report: (visible) => reported.push(visible),
    setTimer: (run, ms) => setTimeout(run, ms),
    clearTimer: (timer) => clearTimeout(timer as number),
  };
  return { window, reported, rule: createMainVisibility(deps), deps };
}

describe("the main window's visibility as the islands learn it", () => {
  it.each([
    ["in front and shown", { front: true, minimized: false, visible: true }, true],
    ["blurred or hidden", { front: false, minimized: false, visible: true }, false],
    ["minimized", { front: true, minimized: true, visible: true }, false],
    ["not shown", { front: true, minimized: false, visible: false }, false],
    [
      "with both queries failing",
      { front: true, minimized: new Error("x"), visible: new Error("y") },
      true,
    ],
  ])("counts a window %s as %j", async (_, answers, visible) => {
    const { window, deps } = scene();
    Object.assign(window, answers);
    await expect(mainVisibleNow(deps)).resolves.toBe(visible);
  });

  it("reports true at once at the start, and a blur once, one second later", async () => {
    const { window, reported, rule } = scene();
    await rule.check();
    expect(reported).toEqual([true]);
    window.front = false;
    await rule.check();
    await vi.advanceTimersByTimeAsync(999);
    expect(reported).toEqual([true]);
    await vi.advanceTimersByTimeAsync(1);
    expect(reported).toEqual([true, false]);
  });

  it("says nothing for a blur and a refocus within the second", async () => {
    const { window, reported, rule } = scene();
    await rule.check();
    window.front = false;
    await rule.check();
    await vi.advanceTimersByTimeAsync(600);
    window.front = true;
    await rule.check();
    await vi.advanceTimersByTimeAsync(2000);
    expect(reported).toEqual([true]);
  });

  it("reports a minimized window away, and its return at the next check", async () => {
    const { window, reported, rule } = scene();
    await rule.check();
    window.minimized = true;
    await rule.check();
    await vi.advanceTimersByTimeAsync(1000);
    window.minimized = false;
    await rule.check();
    expect(reported).toEqual([true, false, true]);
  });

  it("starts one timer however many checks find main away, and never reports false twice", async () => {
    const { window, reported, rule } = scene();
    await rule.check();
    window.front = false;
    for (let i = 0; i < 8; i += 1) {
      await rule.check();
      await vi.advanceTimersByTimeAsync(700);
    }
    expect(reported).toEqual([true, false]);
  });

  it("re-sends its answer on a push, changed or not, and drops a pending false", async () => {
    const { window, reported, rule } = scene();
    await rule.check();
    await rule.push();
    window.front = false;
    await rule.check();
    await rule.push();
    await vi.advanceTimersByTimeAsync(3000);
    expect(reported).toEqual([true, true, false]);
  });

  it("lets only the latest of two overlapping checks decide", async () => {
    const { window, reported, rule, deps } = scene();
    await rule.check();
    let release: (minimized: boolean) => void = () => undefined;
    const slow = new Promise<boolean>((resolve) => (release = resolve));
    vi.spyOn(deps, "isMinimized").mockReturnValueOnce(slow);
    window.front = true;
    const stale = rule.check();
    window.front = false;
    await rule.check();
    release(false);
    await stale;
    await vi.advanceTimersByTimeAsync(1000);
    expect(reported).toEqual([true, false]);
  });
});

describe("the running rule in the main window", () => {
  it("checks at the start, on blur and focus and every 700 ms, sending only changes", async () => {
    const host = fakeHostForTest();
    let focused = true;
    vi.spyOn(document, "hasFocus").mockImplementation(() => focused);
    const sent = () =>
      host
        .callsTo("shell.event.emit")
        .filter((c) => c.args.event === "island:main-visible")
        .map((c) => c.args.payload);

    initMainVisibilitySync();
    initMainVisibilitySync();
    await vi.advanceTimersByTimeAsync(0);
    expect(sent()).toEqual([true]);
    await vi.advanceTimersByTimeAsync(7000);
    expect(sent()).toEqual([true]);

    focused = false;
    window.dispatchEvent(new Event("blur"));
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent()).toEqual([true, false]);

    host.reply("shell.window.is_minimized", true);
    focused = true;
    window.dispatchEvent(new Event("focus"));
    await vi.advanceTimersByTimeAsync(2100);
    expect(sent()).toEqual([true, false]);

    host.reply("shell.window.is_minimized", false);
    await vi.advanceTimersByTimeAsync(700);
    expect(sent()).toEqual([true, false, true]);
    // Two starts ran one rule: one check per 700 ms, not two.
    const queries = host.callsTo("shell.window.is_visible").length;
    await vi.advanceTimersByTimeAsync(7000);
    expect(host.callsTo("shell.window.is_visible").length - queries).toBe(10);
  });
});
