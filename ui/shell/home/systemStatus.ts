// The dashboard's reading of the box's system metrics: one level per tile from fixed thresholds,
// the overall level, the headline and source badge it leads to, the tiles' texts and the
// sparklines' geometry. Everything here is a plain function of one metrics answer.

export type Severity = "green" | "amber" | "red" | "unknown";

/** Where a measure turns amber and where it turns red (both included). */
export interface Thresholds {
  amber: number;
  red: number;
}

export const THRESHOLDS = {
  cpu: { amber: 70, red: 90 },
  memory: { amber: 80, red: 92 },
  gpu: { amber: 80, red: 95 },
  temperature: { amber: 75, red: 85 },
  vram: { amber: 80, red: 95 },
} as const satisfies Record<string, Thresholds>;

export const SEVERITY_COLORS: Readonly<Record<Severity, string>> = {
  green: "#10b981",
  amber: "#f59e0b",
  red: "#ef4444",
  unknown: "#94a3b8",
};

// "unknown" ranks with green: a tile without a number neither raises nor lowers the whole.
const RANK: Readonly<Record<Severity, number>> = { green: 0, unknown: 0, amber: 1, red: 2 };

/** A finite number, or null for anything else (strings, null, NaN, a missing key). */
export function numberOf(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

export function severityOf(value: unknown, thresholds: Thresholds): Severity {
  const n = numberOf(value);
  if (n === null) return "unknown";
  if (n >= thresholds.red) return "red";
  if (n >= thresholds.amber) return "amber";
  return "green";
}

/** The worse of two levels; a tie keeps the first. */
export function worse(a: Severity, b: Severity): Severity {
  return RANK[b] > RANK[a] ? b : a;
}

/** The worst of the levels, starting from green; a tie keeps the earlier. */
export function worstSeverity(levels: readonly Severity[]): Severity {
  return levels.reduce<Severity>(worse, "green");
}

type Block = Record<string, unknown>;

const blockOf = (value: unknown): Block =>
  value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Block) : {};

/** The metrics answer as the dashboard reads it; any block may be missing or malformed. */
export interface Metrics {
  cpu: Block;
  ram: Block;
  gpu: Block;
  source: unknown;
  platform: unknown;
}

export function readMetrics(body: unknown): Metrics {
  const top = blockOf(body);
  return {
    cpu: blockOf(top.cpu),
    ram: blockOf(top.ram),
    gpu: blockOf(top.gpu),
    source: top.source,
    platform: top.platform,
  };
}

/** The GPU's name when the box has one: a non-empty text other than "N/A". */
export function gpuName(metrics: Metrics): string | null {
  const name = metrics.gpu.name;
  if (typeof name !== "string") return null;
  const trimmed = name.trim();
  return trimmed === "" || trimmed === "N/A" ? null : trimmed;
}

export type TileId = "cpu" | "memory" | "gpu" | "vram";
export const TILE_IDS: readonly TileId[] = ["cpu", "memory", "gpu", "vram"];

export type TileLevels = Record<TileId, Severity>;

export function tileLevels(metrics: Metrics): TileLevels {
  const hasGpu = gpuName(metrics) !== null;
  // A temperature that is not a number is left out, so it cannot lower the usage's level.
  const temperature =
    numberOf(metrics.gpu.temperature_c) === null
      ? null
      : severityOf(metrics.gpu.temperature_c, THRESHOLDS.temperature);
  const gpuUsage = severityOf(metrics.gpu.usage_percent, THRESHOLDS.gpu);
  return {
    cpu: severityOf(metrics.cpu.usage_percent, THRESHOLDS.cpu),
    memory: severityOf(metrics.ram.usage_percent, THRESHOLDS.memory),
    gpu: hasGpu ? (temperature ? worse(gpuUsage, temperature) : gpuUsage) : "unknown",
    vram: hasGpu ? severityOf(metrics.gpu.vram_percent, THRESHOLDS.vram) : "unknown",
  };
}

export interface Headline {
  title: string;
  subtitle: string;
}

export const UNREACHABLE_HEADLINE: Headline = {
  title: "Sistema sin contacto",
  subtitle: "reintentando…",
};

const HEADLINES: Readonly<Record<Exclude<Severity, "unknown">, Headline>> = {
  red: { title: "Sistema bajo presión", subtitle: "investigar componentes en rojo" },
  amber: { title: "Sistema operativo · alerta menor", subtitle: "tolerable, monitor" },
  green: { title: "Sistema saludable", subtitle: "todos los componentes en rango" },
};

/**
 * The card's headline: unreachable after a failed request, and also when not one tile has a
 * number (an answer with nothing in it says nothing about the system's health).
 */
export function headlineOf(levels: TileLevels | null, unreachable: boolean): Headline {
  if (unreachable || !levels) return UNREACHABLE_HEADLINE;
  const all = TILE_IDS.map((id) => levels[id]);
  if (all.every((level) => level === "unknown")) return UNREACHABLE_HEADLINE;
  const overall = worstSeverity(all);
  return HEADLINES[overall === "unknown" ? "green" : overall];
}

/** The badge beside the headline, or null for none. */
export function sourceBadge(metrics: Metrics | null, unreachable: boolean): string | null {
  if (unreachable) return "Sin conexión";
  if (!metrics) return null;
  const { source, platform } = metrics;
  if (source === "host-agent") {
    return `Host real · ${typeof platform === "string" && platform.trim() ? platform : "native"}`;
  }
  if (typeof source === "string" && source.trim() !== "") return "Modo degradado · revisar agente";
  return null;
}

export const NO_VALUE = "—";

const percent = (value: unknown) => {
  const n = numberOf(value);
  return n === null ? NO_VALUE : `${Math.round(n)}%`;
};
const fixed = (value: unknown, digits: number, scale = 1) => {
  const n = numberOf(value);
  return n === null ? NO_VALUE : (n / scale).toFixed(digits);
};

export interface TileText {
  label: string;
  value: string;
  detail: string;
}

/** What each tile shows, all of it as text. */
export function tileTexts(metrics: Metrics): Record<TileId, TileText> {
  const { cpu, ram, gpu } = metrics;
  const name = gpuName(metrics);
  const cores = numberOf(cpu.cores);
  const temperature = numberOf(gpu.temperature_c);
  return {
    cpu: {
      label: "CPU",
      value: percent(cpu.usage_percent),
      detail: `${cores === null ? NO_VALUE : String(cores)} threads`,
    },
    memory: {
      label: "Memoria",
      value: percent(ram.usage_percent),
      detail: `${fixed(ram.used_gb, 1)} / ${fixed(ram.total_gb, 0)} GB`,
    },
    gpu: name
      ? {
          label: "GPU",
          value: percent(gpu.usage_percent),
          detail: temperature === null ? name : `${name} · ${Math.round(temperature)}°C`,
        }
      : { label: "GPU", value: NO_VALUE, detail: "No detectada" },
    vram: name
      ? {
          label: "VRAM",
          value:
            numberOf(gpu.vram_used_mb) === null
              ? NO_VALUE
              : `${fixed(gpu.vram_used_mb, 1, 1024)} GB`,
          detail: `de ${fixed(gpu.vram_total_mb, 0, 1024)} GB · ${percent(gpu.vram_percent)}`,
        }
      : { label: "VRAM", value: NO_VALUE, detail: NO_VALUE },
  };
}

export const MAX_SAMPLES = 48;

export type Samples = Record<TileId, number[]>;

export const NO_SAMPLES: Samples = { cpu: [], memory: [], gpu: [], vram: [] };

/** One more sample per tile from a successful answer, keeping the latest `MAX_SAMPLES`. */
export function addSamples(samples: Samples, metrics: Metrics): Samples {
  const values: Record<TileId, unknown> = {
    cpu: metrics.cpu.usage_percent,
    memory: metrics.ram.usage_percent,
    gpu: metrics.gpu.usage_percent,
    vram: metrics.gpu.vram_percent,
  };
  const next = { ...samples };
  for (const id of TILE_IDS) {
    // A missing value draws at the floor, so the line keeps one point per answer.
    next[id] = [...samples[id], numberOf(values[id]) ?? 0].slice(-MAX_SAMPLES);
  }
  return next;
}

export const SPARK_WIDTH = 100;
export const SPARK_HEIGHT = 32;

/** The sparkline's points in its 100 × 32 box: evenly spaced, each value clamped to 0-100 %. */
export function sparkPoints(values: readonly number[]): [number, number][] {
  const step = values.length > 1 ? SPARK_WIDTH / (values.length - 1) : 0;
  return values.map((value, index) => {
    const clamped = Math.min(100, Math.max(0, value));
    const y = SPARK_HEIGHT - (clamped / 100) * SPARK_HEIGHT;
    return [round2(index * step), round2(y)];
  });
}

const round2 = (n: number) => Math.round(n * 100) / 100;
