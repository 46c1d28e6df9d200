// The dashboard's health rules as a table: thresholds at and below each edge, the GPU's two
// measures, a box without a GPU, answers with nothing usable in them, and the tiles' texts.
import { describe, expect, it } from "vitest";
import {
  addSamples,
  headlineOf,
  MAX_SAMPLES,
  NO_SAMPLES,
  readMetrics,
  severityOf,
  sourceBadge,
  sparkPoints,
  THRESHOLDS,
  tileLevels,
  tileTexts,
  worstSeverity,
  type Severity,
} from "./systemStatus";

const GPU = { name: "RTX", usage_percent: 10, vram_percent: 10, temperature_c: 40 };
const metrics = (body: Record<string, unknown>) => readMetrics(body);

describe("the level of one measure", () => {
  it.each([
    ["cpu", 69.9, "green"],
    ["cpu", 70, "amber"],
    ["cpu", 89.9, "amber"],
    ["cpu", 90, "red"],
    ["memory", 79.9, "green"],
    ["memory", 80, "amber"],
    ["memory", 91.9, "amber"],
    ["memory", 92, "red"],
    ["gpu", 79.9, "green"],
    ["gpu", 80, "amber"],
    ["gpu", 94.9, "amber"],
    ["gpu", 95, "red"],
    ["temperature", 74.9, "green"],
    ["temperature", 75, "amber"],
    ["temperature", 84.9, "amber"],
    ["temperature", 85, "red"],
    ["vram", 79.9, "green"],
    ["vram", 80, "amber"],
    ["vram", 94.9, "amber"],
    ["vram", 95, "red"],
    ["cpu", "95", "unknown"],
    ["cpu", null, "unknown"],
    ["cpu", undefined, "unknown"],
    ["cpu", Number.NaN, "unknown"],
  ] as const)("%s at %s is %s", (measure, value, level) => {
    expect(severityOf(value, THRESHOLDS[measure])).toBe(level);
  });
});

describe("the tiles and the whole", () => {
  it.each<[string, Record<string, unknown>, Partial<Record<string, Severity>>, string]>([
    [
      "CPU 70 and memory 50 without a GPU",
      { cpu: { usage_percent: 70 }, ram: { usage_percent: 50 } },
      { cpu: "amber", memory: "green", gpu: "unknown", vram: "unknown" },
      "Sistema operativo · alerta menor",
    ],
    [
      "a GPU at 40 % but 86 °C",
      {
        cpu: { usage_percent: 5 },
        ram: { usage_percent: 5 },
        gpu: { ...GPU, usage_percent: 40, temperature_c: 86 },
      },
      { gpu: "red" },
      "Sistema bajo presión",
    ],
    [
      "a hot GPU whose usage is unknown",
      { gpu: { ...GPU, usage_percent: "n/d", temperature_c: 80 } },
      { gpu: "amber" },
      "Sistema operativo · alerta menor",
    ],
    [
      "a temperature that is not a number leaves the usage alone",
      { gpu: { ...GPU, usage_percent: 96, temperature_c: "caliente" } },
      { gpu: "red" },
      "Sistema bajo presión",
    ],
    [
      'a GPU named "N/A" counts as none, its figures aside',
      {
        cpu: { usage_percent: 10 },
        gpu: { ...GPU, name: "N/A", usage_percent: 99, vram_percent: 99 },
      },
      { gpu: "unknown", vram: "unknown" },
      "Sistema saludable",
    ],
    [
      "CPU 10 and the rest unknown",
      { cpu: { usage_percent: 10 } },
      { cpu: "green", memory: "unknown" },
      "Sistema saludable",
    ],
    [
      "all four unknown",
      { cpu: { usage_percent: "10" }, ram: null, gpu: { name: "RTX", usage_percent: null } },
      { cpu: "unknown", memory: "unknown", gpu: "unknown", vram: "unknown" },
      "Sistema sin contacto",
    ],
    [
      "an answer that is not an object",
      { cpu: [1, 2] },
      { cpu: "unknown" },
      "Sistema sin contacto",
    ],
    [
      "a full VRAM beside a calm rest",
      { cpu: { usage_percent: 10 }, gpu: { ...GPU, vram_percent: 95 } },
      { vram: "red" },
      "Sistema bajo presión",
    ],
  ])("%s", (_, body, levels, title) => {
    const read = metrics(body);
    expect(tileLevels(read)).toMatchObject(levels);
    expect(headlineOf(tileLevels(read), false).title).toBe(title);
  });

  it("a failed request reads as unreachable whatever the last answer said", () => {
    const levels = tileLevels(metrics({ cpu: { usage_percent: 10 } }));
    expect(headlineOf(levels, true)).toEqual({
      title: "Sistema sin contacto",
      subtitle: "reintentando…",
    });
  });

  it.each<[Severity[], Severity]>([
    [[], "green"],
    [["unknown", "unknown", "amber", "unknown"], "amber"],
    [["amber", "red", "amber", "green"], "red"],
    [["unknown", "green"], "green"],
    [["unknown", "unknown"], "green"],
  ])("the worst of %j is %s, from green, a tie keeping the earlier", (levels, worst) => {
    expect(worstSeverity(levels)).toBe(worst);
  });
});

describe("the source badge", () => {
  it.each<[unknown, unknown, boolean, string | null]>([
    ["host-agent", "windows", false, "Host real · windows"],
    ["host-agent", undefined, false, "Host real · native"],
    ["host-agent", "", false, "Host real · native"],
    ["psutil", "linux", false, "Modo degradado · revisar agente"],
    [undefined, "linux", false, null],
    ["host-agent", "linux", true, "Sin conexión"],
  ])("source %j on %j (failed %s) reads %j", (source, platform, failed, badge) => {
    expect(sourceBadge(metrics({ source, platform }), failed)).toBe(badge);
  });

  it("shows nothing before the first answer", () => {
    expect(sourceBadge(null, false)).toBeNull();
  });
});

describe("the tiles' texts", () => {
  it("reads every figure of a full answer", () => {
    const texts = tileTexts(
      metrics({
        cpu: { usage_percent: 41.6, cores: 16 },
        ram: { usage_percent: 30, used_gb: 9.64, total_gb: 31.8 },
        gpu: {
          name: "RTX 4060",
          usage_percent: 12.2,
          vram_used_mb: 3174,
          vram_total_mb: 8192,
          vram_percent: 38.7,
          temperature_c: 57.5,
        },
      }),
    );
    expect(texts).toEqual({
      cpu: { label: "CPU", value: "42%", detail: "16 threads" },
      memory: { label: "Memoria", value: "30%", detail: "9.6 / 32 GB" },
      gpu: { label: "GPU", value: "12%", detail: "RTX 4060 · 58°C" },
      vram: { label: "VRAM", value: "3.1 GB", detail: "de 8 GB · 39%" },
    });
  });

  it("puts a dash wherever the answer has no number, and says when there is no GPU", () => {
    const texts = tileTexts(metrics({ cpu: { usage_percent: "x" }, ram: { used_gb: null } }));
    expect(texts.cpu).toMatchObject({ value: "—", detail: "— threads" });
    expect(texts.memory).toMatchObject({ value: "—", detail: "— / — GB" });
    expect(texts.gpu).toMatchObject({ value: "—", detail: "No detectada" });
    expect(texts.vram.value).toBe("—");
  });

  it("shows a GPU's name as it came, without a temperature it cannot read", () => {
    const texts = tileTexts(metrics({ gpu: { name: "<b>GPU</b>", temperature_c: "—" } }));
    expect(texts.gpu.detail).toBe("<b>GPU</b>");
  });
});

describe("the samples and the sparkline", () => {
  it("keeps the latest 48 samples per tile, a missing value drawn at the floor", () => {
    let samples = NO_SAMPLES;
    for (let i = 1; i <= 50; i += 1) {
      samples = addSamples(samples, metrics({ cpu: { usage_percent: i }, gpu: {} }));
    }
    expect(samples.cpu).toHaveLength(MAX_SAMPLES);
    expect(samples.cpu[0]).toBe(3);
    expect(samples.cpu[MAX_SAMPLES - 1]).toBe(50);
    expect(samples.vram).toEqual(new Array(MAX_SAMPLES).fill(0));
  });

  it.each<[number[], [number, number][]]>([
    [[], []],
    [[50], [[0, 16]]],
    [
      [0, 100, 50],
      [
        [0, 32],
        [50, 0],
        [100, 16],
      ],
    ],
    [
      [-20, 140],
      [
        [0, 32],
        [100, 0],
      ],
    ],
  ])("draws %j evenly across 100 × 32, clamped", (values, points) => {
    expect(sparkPoints(values)).toEqual(points);
  });
});
