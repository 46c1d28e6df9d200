// The box's health on the dashboard: a headline from the worst tile, where the figures come from,
// and four tiles (CPU, memory, GPU, VRAM), each with its recent history.
import { HOME_API, type HomeApi } from "./homeApi";
import {
  headlineOf,
  SEVERITY_COLORS,
  sourceBadge,
  SPARK_HEIGHT,
  SPARK_WIDTH,
  sparkPoints,
  TILE_IDS,
  tileLevels,
  tileTexts,
  readMetrics,
  type Severity,
} from "./systemStatus";
import { useSystemMetrics } from "./useSystemMetrics";

export function Sparkline({ values, color }: { values: readonly number[]; color: string }) {
  const points = sparkPoints(values);
  const line = points.map(([x, y]) => `${x},${y}`).join(" ");
  const area =
    points.length > 1
      ? `0,${SPARK_HEIGHT} ${line} ${points[points.length - 1][0]},${SPARK_HEIGHT}`
      : "";
  return (
    <svg
      viewBox={`0 0 ${SPARK_WIDTH} ${SPARK_HEIGHT}`}
      preserveAspectRatio="none"
      className="h-8 w-full"
      role="img"
      aria-label="Historial"
    >
      {area && <polygon points={area} fill={color} fillOpacity={0.12} stroke="none" />}
      {points.length > 0 && (
        <polyline
          data-testid="sparkline"
          points={line}
          fill="none"
          stroke={color}
          strokeWidth={1.5}
          strokeLinejoin="round"
          vectorEffect="non-scaling-stroke"
        />
      )}
    </svg>
  );
}

const EMPTY_METRICS = readMetrics(null);

export function SystemStatusCard({ api = HOME_API, dark }: { api?: HomeApi; dark: boolean }) {
  const { metrics, samples, unreachable } = useSystemMetrics(api);
  const shown = metrics ?? EMPTY_METRICS;
  const levels = tileLevels(shown);
  const headline = headlineOf(metrics ? levels : null, unreachable);
  const badge = sourceBadge(metrics, unreachable);
  const texts = tileTexts(shown);
  const surface = dark ? "border-zinc-800 bg-zinc-900" : "border-zinc-200 bg-white";

  return (
    <section aria-label="Estado del sistema" className={`rounded-2xl border p-5 ${surface}`}>
      <header className="flex flex-wrap items-center gap-3">
        <div className="min-w-0 flex-1">
          <h2 className="text-lg font-semibold">{headline.title}</h2>
          <p className="text-sm opacity-70">{headline.subtitle}</p>
        </div>
        {badge && (
          <span className="rounded-full bg-black/5 px-3 py-1 text-xs font-medium dark:bg-white/10">
            {badge}
          </span>
        )}
      </header>
      <ul className="mt-4 grid grid-cols-2 gap-3 lg:grid-cols-4">
        {TILE_IDS.map((id) => {
          const level: Severity = levels[id];
          const color = SEVERITY_COLORS[level];
          const text = texts[id];
          return (
            <li
              key={id}
              aria-label={text.label}
              data-severity={level}
              className="rounded-xl border border-black/5 p-3 dark:border-white/10"
            >
              <div className="flex items-center gap-2">
                <span aria-hidden className="h-2 w-2 rounded-full" style={{ background: color }} />
                <span className="text-xs font-medium uppercase tracking-wide opacity-70">
                  {text.label}
                </span>
              </div>
              <p className="mt-1 text-2xl font-semibold tabular-nums">{text.value}</p>
              <p className="truncate text-xs opacity-70">{text.detail}</p>
              <div className="mt-2">
                <Sparkline values={samples[id]} color={color} />
              </div>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
