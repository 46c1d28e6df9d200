import { useState, type MouseEvent } from "react";
import { CHART_H, CHART_W, chartPaths, chartY, type ChartPoint } from "../metrics";

export interface MetricsChartProps {
  label: string;
  points: readonly ChartPoint[];
  /** The x distance of one step, for the gaps that break the line. */
  stepX: number;
  /** The highest value of each point, when the period keeps one. */
  maxOf?: (point: ChartPoint) => number | null;
  /** How a value reads ("42 %"). */
  format(value: number): string;
  when(point: ChartPoint): string;
  /** A dashed limit line, in percent. */
  limit?: number;
}

/** One card's chart: a line and the area under it over 260 × 70, with the nearest point on hover. */
export function MetricsChart({
  label,
  points,
  stepX,
  maxOf,
  format,
  when,
  limit,
}: MetricsChartProps) {
  const [hover, setHover] = useState<number | null>(null);
  const { line, area } = chartPaths(points, stepX);
  const move = (event: MouseEvent<SVGSVGElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    setHover(box.width > 0 ? (event.clientX - box.left) / box.width : null);
  };
  let nearest: ChartPoint | null = null;
  if (hover !== null) {
    for (const point of points) {
      if (!nearest || Math.abs(point.x - hover) < Math.abs(nearest.x - hover)) nearest = point;
    }
  }
  const max = nearest && maxOf ? maxOf(nearest) : null;
  return (
    <div className="mt-chart">
      <svg
        viewBox={`0 0 ${CHART_W} ${CHART_H}`}
        preserveAspectRatio="none"
        role="img"
        aria-label={label}
        onMouseMove={move}
        onMouseLeave={() => setHover(null)}
      >
        {limit !== undefined && (
          <line className="mt-limit" x1={0} x2={CHART_W} y1={chartY(limit)} y2={chartY(limit)} />
        )}
        <path className="mt-area" d={area} />
        <path className="mt-line" d={line} />
        {nearest && (
          <circle className="mt-dot" cx={nearest.x * CHART_W} cy={chartY(nearest.v)} r={2.5} />
        )}
      </svg>
      {hover !== null && (
        <div className="mt-hover" role="status">
          {nearest ? (
            <>
              <span>{format(nearest.v)}</span>
              {max !== null && max > nearest.v && <span>{` · máx ${format(max)}`}</span>}
              <span>{` · ${when(nearest)}`}</span>
            </>
          ) : (
            "Sin dato"
          )}
        </div>
      )}
    </div>
  );
}
