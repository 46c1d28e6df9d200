// The metrics page's reads: the live system metrics with scripted samples (with or without a GPU,
// measured from the container, slow to answer) and their history per range, or a box that keeps no
// history (404). A test steers them through `metricsControls(box)`; this area's route replaces the
// home screens' system/metrics, which answers the same figures by default.
import { isAnswer, requireUser, type FakeBox } from "../server";
import { metricsAnswer } from "./shell";

export interface MetricsControls {
  /** Whether the box has a graphics card. */
  gpu: boolean;
  /** Whether the box can only measure from inside its container. */
  containerFallback: boolean;
  /** Each live read waits this long before it answers. */
  slowMs: number;
  /** Merged into every live answer, per block (e.g. `{ gpu: { temperature_c: 83 } }`). */
  overrides: Record<string, unknown>;
  /** "points": a filled history; "empty": none yet; "since": recorded, but nothing in the range; "absent": 404. */
  history: "points" | "empty" | "since" | "absent";
}

const controls = new WeakMap<FakeBox, MetricsControls>();

export function metricsControls(box: FakeBox): MetricsControls {
  const found = controls.get(box);
  if (!found) throw new Error("the box has no metrics routes");
  return found;
}

const RANGES: Record<string, { spanS: number; stepS: number }> = {
  "1h": { spanS: 3600, stepS: 60 },
  "24h": { spanS: 86_400, stepS: 900 },
  "31d": { spanS: 31 * 86_400, stepS: 21_600 },
};

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export function installMetricsRoutes(box: FakeBox): void {
  const area: MetricsControls = {
    gpu: true,
    containerFallback: false,
    slowMs: 0,
    overrides: {},
    history: "points",
  };
  controls.set(box, area);
  let turn = 0;

  const live = () => {
    const base: Record<string, unknown> = { ...area.overrides };
    if (!area.gpu) base.gpu = { available: false, name: "N/A", ...(area.overrides.gpu as object) };
    if (area.containerFallback) base.source = "container-fallback";
    return metricsAnswer(base, turn);
  };

  box.route("GET", "system/metrics", async (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    turn += 1;
    if (area.slowMs > 0) await sleep(area.slowMs);
    return { body: live() };
  });

  box.route("GET", "system/metrics/history", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    if (area.history === "absent") return { status: 404, body: { detail: "Not Found" } };
    const range = RANGES[ctx.query.get("range") ?? ""];
    if (!range) return { status: 422, body: { detail: "range debe ser 1h, 24h o 31d" } };
    const to = Math.floor(box.clock.now() / 1000);
    const from = to - range.spanS;
    const started =
      area.history === "points" ? from : area.history === "since" ? from - 86_400 : null;
    const points =
      area.history === "points"
        ? Array.from({ length: range.spanS / range.stepS }, (_, i) => {
            const t = from + (i + 1) * range.stepS;
            const wave = (base: number, swing: number, period: number) =>
              Math.round((base + swing * Math.sin((i * 2 * Math.PI) / period)) * 10) / 10;
            const gpu = area.gpu ? wave(35, 25, 17) : 0;
            return {
              t,
              cpu_avg: wave(28, 12, 11),
              cpu_max: wave(40, 14, 11),
              mem_avg: wave(30, 4, 23),
              mem_max: wave(33, 4, 23),
              gpu_avg: gpu,
              gpu_max: area.gpu ? Math.min(100, gpu + 12) : 0,
              vram_avg: area.gpu ? wave(38, 7, 19) : 0,
              vram_max: area.gpu ? wave(42, 7, 19) : 0,
              temp_avg: area.gpu ? wave(58, 6, 13) : null,
              temp_max: area.gpu ? wave(62, 6, 13) : null,
            };
          })
        : [];
    return { body: { from, to, step_s: range.stepS, since: started, points } };
  });
}
