import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BoxConnectionMonitor, type BoxConnectionView } from "./boxConnection";

// The two ways to reach the box, answering as each test says and writing down the order asked.
function scene(options: { live?: boolean; resolve?: boolean; visible?: boolean } = {}) {
  const answers = { live: options.live ?? true, resolve: options.resolve ?? false };
  const asked: string[] = [];
  const views: BoxConnectionView[] = [];
  let visible = options.visible ?? true;
  const monitor = new BoxConnectionMonitor({
    probeLive: async () => {
      asked.push("live");
      return answers.live;
    },
    resolveBase: async () => {
      asked.push("resolve");
      return answers.resolve;
    },
    pageVisible: () => visible,
    timers: {
      setTimeout: (callback, ms) => setTimeout(callback, ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    },
    onChange: (view) => views.push(view),
  });
  monitor.start();
  return {
    monitor,
    answers,
    asked,
    views,
    hide: () => (visible = false),
    state: () => monitor.current().estado,
    seconds: (n: number) => vi.advanceTimersByTimeAsync(n * 1000),
  };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("BoxConnectionMonitor", () => {
  it("counts 8 down to 1, then starts again at 8 with a check", async () => {
    const s = scene();
    await s.seconds(7);
    expect(s.views.map((v) => v.reintento)).toEqual([7, 6, 5, 4, 3, 2, 1]);
    expect(s.asked).toEqual([]);
    await s.seconds(1);
    expect(s.monitor.current().reintento).toBe(8);
    expect(s.asked).toEqual(["live"]);
    s.monitor.stop();
  });

  it("while connected asks health first and another address only when it fails", async () => {
    const s = scene({ live: false, resolve: true });
    await s.seconds(8);
    expect(s.asked).toEqual(["live", "resolve"]);
    // The other address answered, so the box was never lost.
    expect(s.state()).toBe("bien");

    s.answers.resolve = false;
    await s.seconds(8);
    expect(s.asked.slice(2)).toEqual(["live", "resolve"]);
    expect(s.state()).toBe("sin");
    s.monitor.stop();
  });

  it("once lost looks for an address first, and is back for 2.6 s before all is well", async () => {
    const s = scene({ live: false });
    s.monitor.offline();
    expect(s.state()).toBe("sin");
    await s.seconds(8);
    expect(s.asked).toEqual(["resolve", "live"]);
    expect(s.state()).toBe("sin");

    s.answers.resolve = true;
    await s.seconds(8);
    expect(s.asked.slice(2)).toEqual(["resolve"]);
    expect(s.state()).toBe("volvio");
    await vi.advanceTimersByTimeAsync(2_599);
    expect(s.state()).toBe("volvio");
    await vi.advanceTimersByTimeAsync(1);
    expect(s.state()).toBe("bien");
    s.monitor.stop();
  });

  it("checks a hidden page only while the box is lost", async () => {
    const s = scene({ visible: false });
    s.hide();
    await s.seconds(16);
    expect(s.asked).toEqual([]);
    s.monitor.offline();
    await s.seconds(8);
    expect(s.asked).toEqual(["resolve", "live"]);
    expect(s.state()).toBe("volvio");
    s.monitor.stop();
  });

  it("checks at once when asked, and an offline event outranks a check still on its way", async () => {
    const s = scene({ live: false });
    await s.monitor.check();
    expect(s.state()).toBe("sin");

    s.answers.live = true;
    const late = s.monitor.check();
    s.monitor.offline();
    await late;
    expect(s.state()).toBe("sin");
    await s.monitor.check();
    expect(s.state()).toBe("volvio");
    s.monitor.stop();
  });

  it("a loss during the 2.6 s of being back cancels the return to well", async () => {
    const s = scene({ resolve: true });
    s.monitor.offline();
    await s.monitor.check();
    expect(s.state()).toBe("volvio");
    s.monitor.offline();
    await vi.advanceTimersByTimeAsync(3_000);
    expect(s.state()).toBe("sin");
    s.monitor.stop();
  });

  it("does nothing once stopped", async () => {
    const s = scene();
    s.monitor.stop();
    await s.seconds(20);
    expect(s.views).toEqual([]);
    expect(s.asked).toEqual([]);
  });
});
