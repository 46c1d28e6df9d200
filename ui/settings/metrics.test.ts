import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../tests/fakebox";
import { metricsAnswer } from "../../tests/fakebox/routes/shell";
import { closeBox, signedInBox } from "../testing/signedInBox";
import { untilSettled } from "../testing/untilSettled";
import { LiveMetrics, readLiveMetrics } from "./liveMetrics";
import {
  EMPTY_LIVE,
  chartPaths,
  chartY,
  gpuShortName,
  readMetrics,
  statusLine,
  summaryLine,
  withMiss,
  withReading,
  type LiveState,
} from "./metrics";

const at = (h: number, m: number) => new Date(2026, 2, 1, h, m).getTime();

function liveWith(overrides: Record<string, unknown>, now = at(10, 0)): LiveState {
  const reading = readMetrics(metricsAnswer(overrides), now);
  if (!reading) throw new Error("not a reading");
  return withReading(EMPTY_LIVE, reading);
}

describe("a metrics reading", () => {
  it("clamps the percentages and counts a GPU only with a name", () => {
    const reading = readMetrics(
      {
        cpu: { usage_percent: 140 },
        ram: { usage_percent: -3 },
        gpu: { name: "N/A", vram_used_mb: 50, vram_total_mb: 100 },
      },
      1,
    );
    expect(reading?.sample).toMatchObject({ cpu: 100, mem: 0, vram: 50, temp: null });
    expect(reading?.gpu).toBeNull();
    expect(readMetrics("<html>", 1)).toBeNull();
  });

  it.each([
    ["NVIDIA GeForce RTX 4090", "RTX 4090"],
    ["NVIDIA RTX A4000", "RTX A4000"],
    ["AMD Radeon 780M", "AMD Radeon 780M"],
  ])("shows %s as %s", (name, shown) => {
    expect(gpuShortName(name)).toBe(shown);
  });
});

describe("the summary line", () => {
  it.each([
    [
      "the GPU at 83 °C",
      { gpu: { temperature_c: 83, vram_percent: 96 } },
      "Carga alta · la tarjeta de video está a 83 °C",
    ],
    [
      "the VRAM at 95 %",
      { gpu: { temperature_c: 82.9, vram_percent: 95 } },
      "Carga alta · la memoria de la tarjeta de video está casi llena",
    ],
    [
      "the GPU at 82.9 °C",
      { gpu: { temperature_c: 82.9, usage_percent: 40, vram_percent: 50 } },
      "Todo bien · GPU al 40 %, 83 °C",
    ],
    [
      "a resting GPU",
      { gpu: { temperature_c: null, usage_percent: 10, vram_percent: 50 } },
      "Todo bien · GPU en reposo",
    ],
    [
      "the container's reading",
      { source: "container-fallback", gpu: { available: false, vram_percent: 99 } },
      "Lectura aproximada · el medidor de tu caja no contestó; leo desde dentro y la tarjeta de video no se ve",
    ],
    [
      "no GPU",
      { cpu: { usage_percent: 12.4 }, gpu: { available: false } },
      "Todo bien · procesador al 12 %",
    ],
  ])("for %s", (_, overrides, line) => {
    expect(summaryLine(liveWith(overrides), null)).toBe(line);
  });

  it("names the history's GPU peak from 50 % on", () => {
    const calm = liveWith({ gpu: { temperature_c: 60, vram_percent: 50 } });
    expect(summaryLine(calm, { percent: 71.6, when: "hoy 9:14" })).toBe(
      "Todo bien · la GPU llegó al 72 % hoy 9:14",
    );
    expect(summaryLine(calm, { percent: 49, when: "hoy 9:14" })).toMatch(/^Todo bien · GPU/);
  });

  it("gives no reading after three misses, or after a miss before any answer", () => {
    const state = liveWith({});
    const missed = withMiss(withMiss(state));
    expect(statusLine(missed, "live")).toBe("En vivo · cada segundo");
    expect(statusLine(withMiss(missed), "live")).toBe("Sin lectura desde las 10:00");
    expect(summaryLine(withMiss(missed), null)).toBe(
      "Sin lectura · la caja no responde desde hace 3 s",
    );
    expect(statusLine(withMiss(EMPTY_LIVE), "1h")).toBe("Sin lectura");
  });

  it("keeps a minute of at most 60 samples", () => {
    let state = EMPTY_LIVE;
    for (let i = 0; i < 90; i += 1) {
      const reading = readMetrics(metricsAnswer(), i * 500);
      if (reading) state = withReading(state, reading);
    }
    expect(state.samples).toHaveLength(60);
    expect(state.samples[0].t).toBe(89 * 500 - 59 * 500);
  });
});

describe("the charts", () => {
  it("puts 0 % at 69 and 100 % at 3", () => {
    expect([chartY(0), chartY(100), chartY(50), chartY(150)]).toEqual([69, 3, 36, 3]);
  });

  it("breaks the line over a gap longer than 1.5 steps", () => {
    const step = 0.1;
    const points = [0, 0.1, 0.2, 0.5, 0.6].map((x) => ({ x, v: 50, t: 0 }));
    expect(chartPaths(points, step).line).toBe("M0 36 L26 36 L52 36 M130 36 L156 36");
    expect(chartPaths(points.slice(0, 3), step).area).toBe("M0 70 L0 36 L26 36 L52 36 L52 70 Z");
  });
});

describe("the live reads against the fake box", () => {
  let box: FakeBox;
  beforeEach(async () => {
    box = await signedInBox();
  });
  afterEach(() => closeBox(box));

  function loop(visible = () => true) {
    let interval: (() => void) | null = null;
    const live = new LiveMetrics({
      read: readLiveMetrics,
      now: () => at(10, 0),
      visible,
      setInterval: (callback) => {
        interval = callback;
        return 1;
      },
      clearInterval: () => {
        interval = null;
      },
    });
    return { live, second: () => interval?.(), running: () => interval !== null };
  }

  it("never overlaps reads of a slow box: the ticks while one is out are skipped", async () => {
    box.scriptAlways("GET", "system/metrics", { delayMs: 1500, passthrough: true });
    const { live, second } = loop();
    const detach = live.attach();
    second();
    second();
    expect(box.requests("GET", "system/metrics").length).toBeLessThanOrEqual(1);
    await untilSettled(() => expect(live.getState().samples).toHaveLength(1));
    second();
    await untilSettled(() => expect(live.getState().samples).toHaveLength(2));
    expect(box.requests("GET", "system/metrics")).toHaveLength(2);
    detach();
  });

  it("reads nothing while the page is hidden", async () => {
    const { live, second } = loop(() => false);
    const detach = live.attach();
    second();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(box.requests("GET", "system/metrics")).toHaveLength(0);
    detach();
  });

  it("counts a failure and an answer that is not JSON as misses", async () => {
    box.script(
      "GET",
      "system/metrics",
      { status: 500 },
      { chunks: ["<html>"], headers: { "Content-Type": "text/html" } },
    );
    const { live, second } = loop();
    const detach = live.attach();
    await untilSettled(() => expect(live.getState().misses).toBe(1));
    second();
    await untilSettled(() => expect(live.getState().misses).toBe(2));
    second();
    await untilSettled(() => expect(live.getState()).toMatchObject({ misses: 0 }));
    expect(live.getState().samples).toHaveLength(1);
    detach();
  });

  it("keeps its minute for the next mount and stops with the last one", async () => {
    const { live, running } = loop();
    const first = live.attach();
    await untilSettled(() => expect(live.getState().samples).toHaveLength(1));
    first();
    expect(running()).toBe(false);
    const second = live.attach();
    expect(live.getState().samples).toHaveLength(1);
    expect(running()).toBe(true);
    second();
  });
});
