// The box's live load: one reading of system/metrics read from `unknown`, the minute of samples
// every mount of the metrics page shares, the summary line's rules, and the charts' scale.

export const LIVE_WINDOW_MS = 60_000;
export const LIVE_MAX_SAMPLES = 60;
export const LIVE_STEP_MS = 1000;
export const HISTORY_STEP_MS = 60_000;
export const MISSES_FOR_NO_READING = 3;
export const GPU_HOT_C = 83;
export const VRAM_FULL_PERCENT = 95;

export interface MetricSample {
  t: number;
  cpu: number;
  mem: number;
  gpu: number;
  vram: number;
  temp: number | null;
}

export interface MetricReading {
  sample: MetricSample;
  cores: number | null;
  ramUsedGb: number | null;
  ramTotalGb: number | null;
  gpu: { name: string; vramUsedMb: number | null; vramTotalMb: number | null } | null;
  approximate: boolean;
}

const field = (value: unknown, name: string): unknown =>
  value && typeof value === "object" ? (value as Record<string, unknown>)[name] : undefined;
const number = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) ? value : null;
export const clampPercent = (value: number | null): number =>
  value === null ? 0 : Math.min(100, Math.max(0, value));

/** One answer of system/metrics as a sample at `now`, or null when it is not a reading. */
export function readMetrics(answer: unknown, now: number): MetricReading | null {
  if (!answer || typeof answer !== "object" || Array.isArray(answer)) return null;
  const cpu = field(answer, "cpu");
  const ram = field(answer, "ram");
  const gpu = field(answer, "gpu");
  const name = field(gpu, "name");
  const present =
    field(gpu, "available") !== false && typeof name === "string" && name !== "" && name !== "N/A";
  const vramUsed = number(field(gpu, "vram_used_mb"));
  const vramTotal = number(field(gpu, "vram_total_mb"));
  const vram =
    number(field(gpu, "vram_percent")) ??
    (vramUsed !== null && vramTotal ? (vramUsed / vramTotal) * 100 : null);
  return {
    sample: {
      t: now,
      cpu: clampPercent(number(field(cpu, "usage_percent"))),
      mem: clampPercent(number(field(ram, "usage_percent"))),
      gpu: clampPercent(number(field(gpu, "usage_percent"))),
      vram: clampPercent(vram),
      temp: number(field(gpu, "temperature_c")),
    },
    cores: number(field(cpu, "cores_physical")) ?? number(field(cpu, "cores")),
    ramUsedGb: number(field(ram, "used_gb")),
    ramTotalGb: number(field(ram, "total_gb")),
    gpu: present ? { name: name, vramUsedMb: vramUsed, vramTotalMb: vramTotal } : null,
    approximate: field(answer, "source") === "container-fallback",
  };
}

/** The GPU's name as the card shows it: without a leading "NVIDIA " and "GeForce ". */
export const gpuShortName = (name: string): string =>
  name.replace(/^NVIDIA\s+/i, "").replace(/^GeForce\s+/i, "");

// ---- the shared minute ---------------------------------------------------------------------

export interface LiveState {
  samples: readonly MetricSample[];
  last: MetricReading | null;
  misses: number;
  /** When the last answer came, for "Sin lectura desde las <H:MM>". */
  lastAt: number | null;
}

export const EMPTY_LIVE: LiveState = { samples: [], last: null, misses: 0, lastAt: null };

/** The state after a reading: the sample added, older than a minute dropped, at most 60 kept. */
export function withReading(state: LiveState, reading: MetricReading): LiveState {
  const now = reading.sample.t;
  const samples = [...state.samples, reading.sample]
    .filter((s) => now - s.t <= LIVE_WINDOW_MS)
    .slice(-LIVE_MAX_SAMPLES);
  return { samples, last: reading, misses: 0, lastAt: now };
}

export const withMiss = (state: LiveState): LiveState => ({ ...state, misses: state.misses + 1 });

/** Whether the page has no reading: three misses, or a miss before any answer. */
export const noReading = (state: LiveState): boolean =>
  state.misses >= MISSES_FOR_NO_READING || (state.misses > 0 && state.last === null);

const clock = (at: number) => {
  const date = new Date(at);
  return `${date.getHours()}:${String(date.getMinutes()).padStart(2, "0")}`;
};

export type Period = "live" | "1h" | "24h" | "31d";

export function statusLine(state: LiveState, period: Period): string {
  if (noReading(state))
    return state.lastAt ? `Sin lectura desde las ${clock(state.lastAt)}` : "Sin lectura";
  return period === "live" ? "En vivo · cada segundo" : "Guardado en tu caja";
}

/** The highest GPU peak of a history, with when it was, for the summary. */
export interface GpuPeak {
  percent: number;
  when: string;
}

/** The summary line: its first matching rule. */
export function summaryLine(state: LiveState, peak: GpuPeak | null): string {
  const reading = state.last;
  if (noReading(state) || !reading) {
    return `Sin lectura · la caja no responde desde hace ${state.misses} s`;
  }
  const { sample } = reading;
  if (reading.gpu && sample.temp !== null && sample.temp >= GPU_HOT_C) {
    return `Carga alta · la tarjeta de video está a ${Math.round(sample.temp)} °C`;
  }
  if (reading.gpu && sample.vram >= VRAM_FULL_PERCENT) {
    return "Carga alta · la memoria de la tarjeta de video está casi llena";
  }
  if (reading.approximate) {
    return "Lectura aproximada · el medidor de tu caja no contestó; leo desde dentro y la tarjeta de video no se ve";
  }
  if (peak && peak.percent >= 50) {
    return `Todo bien · la GPU llegó al ${Math.round(peak.percent)} % ${peak.when}`;
  }
  if (reading.gpu) {
    const load = sample.gpu < 15 ? "GPU en reposo" : `GPU al ${Math.round(sample.gpu)} %`;
    return `Todo bien · ${load}${sample.temp !== null ? `, ${Math.round(sample.temp)} °C` : ""}`;
  }
  return `Todo bien · procesador al ${Math.round(sample.cpu)} %`;
}

// ---- history -------------------------------------------------------------------------------

export interface HistoryPoint {
  t: number;
  cpu: [number, number];
  mem: [number, number];
  gpu: [number, number];
  vram: [number, number];
  temp: [number | null, number | null];
}

export interface MetricsHistory {
  from: number;
  to: number;
  stepS: number;
  since: number | null;
  points: HistoryPoint[];
}

const time = (value: unknown): number | null => {
  if (typeof value === "number" && Number.isFinite(value))
    return value < 1e12 ? value * 1000 : value;
  if (typeof value === "string") {
    const at = Date.parse(value);
    return Number.isFinite(at) ? at : null;
  }
  return null;
};

export function readHistory(answer: unknown): MetricsHistory | null {
  const from = time(field(answer, "from"));
  const to = time(field(answer, "to"));
  const points = field(answer, "points");
  if (from === null || to === null || to <= from || !Array.isArray(points)) return null;
  const pair = (point: unknown, name: string): [number, number] => [
    clampPercent(number(field(point, `${name}_avg`))),
    clampPercent(number(field(point, `${name}_max`))),
  ];
  return {
    from,
    to,
    stepS: number(field(answer, "step_s")) ?? 60,
    since: time(field(answer, "since")),
    points: points.flatMap((point): HistoryPoint[] => {
      const t = time(field(point, "t"));
      if (t === null) return [];
      return [
        {
          t,
          cpu: pair(point, "cpu"),
          mem: pair(point, "mem"),
          gpu: pair(point, "gpu"),
          vram: pair(point, "vram"),
          temp: [number(field(point, "temp_avg")), number(field(point, "temp_max"))],
        },
      ];
    }),
  };
}

// ---- charts --------------------------------------------------------------------------------

export const CHART_W = 260;
export const CHART_H = 70;

export const chartY = (value: number): number => 69 - (clampPercent(value) / 100) * 66;

export interface ChartPoint {
  /** 0..1 across the chart. */
  x: number;
  v: number;
  t: number;
}

/** The line's pieces: a gap longer than 1.5 steps starts a new one. */
export function chartRuns(points: readonly ChartPoint[], stepX: number): ChartPoint[][] {
  const runs: ChartPoint[][] = [];
  for (const point of points) {
    const run = runs[runs.length - 1];
    const previous = run?.[run.length - 1];
    if (!previous || point.x - previous.x > stepX * 1.5 + 1e-9) runs.push([point]);
    else run.push(point);
  }
  return runs;
}

const svgNumber = (n: number) => String(Math.round(n * 100) / 100);

/** The SVG path of the line and of the area under it. */
export function chartPaths(
  points: readonly ChartPoint[],
  stepX: number,
): { line: string; area: string } {
  const line: string[] = [];
  const area: string[] = [];
  for (const run of chartRuns(points, stepX)) {
    const coords = run.map((p) => `${svgNumber(p.x * CHART_W)} ${svgNumber(chartY(p.v))}`);
    line.push(`M${coords.join(" L")}`);
    const first = svgNumber(run[0].x * CHART_W);
    const last = svgNumber(run[run.length - 1].x * CHART_W);
    area.push(`M${first} ${CHART_H} L${coords.join(" L")} L${last} ${CHART_H} Z`);
  }
  return { line: line.join(" "), area: area.join(" ") };
}

/** The live minute as chart points: now at the right edge, a minute ago at the left. */
export function livePoints(
  samples: readonly MetricSample[],
  now: number,
  pick: (s: MetricSample) => number,
): ChartPoint[] {
  return samples.map((s) => ({
    x: Math.min(1, Math.max(0, 1 - (now - s.t) / LIVE_WINDOW_MS)),
    v: pick(s),
    t: s.t,
  }));
}

export function historyPoints(
  history: MetricsHistory,
  pick: (p: HistoryPoint) => number,
): ChartPoint[] {
  return history.points.map((p) => ({
    x: (p.t - history.from) / (history.to - history.from),
    v: pick(p),
    t: p.t,
  }));
}

const WEEKDAYS = ["dom", "lun", "mar", "mié", "jue", "vie", "sáb"];

/** When a hovered point was, as each period says it. */
export function pointWhen(t: number, period: Period, now: number): string {
  const seconds = Math.max(0, Math.round((now - t) / 1000));
  if (period === "live") return seconds <= 1 ? "ahora" : `hace ${seconds} s`;
  if (period === "1h") return `hace ${Math.max(1, Math.round(seconds / 60))} min`;
  const date = new Date(t);
  if (period === "24h") {
    const today = new Date(now).toDateString() === date.toDateString();
    return `${today ? "hoy" : "ayer"} ${clock(t)}`;
  }
  return `${WEEKDAYS[date.getDay()]} ${date.getDate()} · ${clock(t)}`;
}
