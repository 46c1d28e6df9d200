import { useState } from "react";
import { useAssistantConfig } from "../../shell/client";
import { V3Badge, V3Button } from "../../shell/v3kit";
import { pageLiveMetrics } from "../liveMetrics";
import {
  GPU_HOT_C,
  LIVE_STEP_MS,
  LIVE_WINDOW_MS,
  VRAM_FULL_PERCENT,
  gpuShortName,
  historyPoints,
  livePoints,
  noReading,
  pointWhen,
  statusLine,
  summaryLine,
  type ChartPoint,
  type GpuPeak,
  type HistoryPoint,
  type LiveState,
  type MetricSample,
  type MetricsHistory,
  type Period,
} from "../metrics";
import { useLiveMetrics, useMetricsHistory } from "../useMetrics";
import { MetricsChart } from "./MetricsChart";
import "./metrics.css";
import { onRovingKeyDown, rovingTabIndex } from "../../shell/kit";

export interface MetricsPageProps {
  /** Opens chat with a question in its input. */
  onStartChat(question?: string): void;
}

const PERIODS: readonly [Period, string][] = [
  ["live", "1 min"],
  ["1h", "1 hora"],
  ["24h", "24 horas"],
  ["31d", "31 días"],
];

type Metric = "cpu" | "mem" | "gpu" | "vram";
const percent = (v: number) => `${Math.round(v)} %`;
const gb = (mb: number) => (mb / 1024).toFixed(1);

function peakOf(history: MetricsHistory | null, now: number, period: Period): GpuPeak | null {
  if (!history || history.points.length === 0) return null;
  const top = history.points.reduce((a, b) => (b.gpu[1] > a.gpu[1] ? b : a));
  return { percent: top.gpu[1], when: pointWhen(top.t, period, now) };
}

function stats(values: number[]): { avg: number; max: number } | null {
  if (values.length === 0) return null;
  return { avg: values.reduce((a, b) => a + b, 0) / values.length, max: Math.max(...values) };
}

function EmptyState({
  h,
  p,
  onLive,
  onRetry,
}: {
  h: string;
  p: string;
  onLive?: () => void;
  onRetry?: () => void;
}) {
  return (
    <div className="mt-empty" role="status">
      <h2 className="fd">{h}</h2>
      <p>{p}</p>
      <div className="mt-actions">
        {onRetry && <V3Button t="Reintentar" onClick={onRetry} />}
        {onLive && <V3Button t="Ver en vivo" tipo="primary" onClick={onLive} />}
      </div>
    </div>
  );
}

/** The box's live load and its history: cards with charts, a table, and questions for chat. */
export function MetricsPage({ onStartChat }: MetricsPageProps) {
  const live = useLiveMetrics();
  const [period, setPeriod] = useState<Period>("live");
  const [table, setTable] = useState(false);
  const history = useMetricsHistory(period);
  const { config } = useAssistantConfig();
  const agente = config.name;
  const now = live.lastAt ?? Date.now();
  const reading = live.last;
  const gpu = reading?.gpu ?? null;
  const ready = history?.type === "ready" ? history.history : null;
  const goLive = () => {
    setPeriod("live");
    setTable(false);
  };

  let blocked: JSX.Element | null = null;
  if (period === "live" && live.last === null && live.misses > 0) {
    blocked = (
      <EmptyState
        h="No pude leer las métricas"
        p="El servicio que mide la tarjeta de video y la memoria de tu caja no respondió. La caja sigue funcionando; solo no la estoy viendo."
        onRetry={() => pageLiveMetrics.tick()}
      />
    );
  } else if (history?.type === "error") {
    blocked = (
      <EmptyState
        h="No pude leer las métricas"
        p="El servicio que mide la tarjeta de video y la memoria de tu caja no respondió. La caja sigue funcionando; solo no la estoy viendo."
        onRetry={goLive}
      />
    );
  } else if (history?.type === "absent") {
    blocked = (
      <EmptyState
        h="Tu caja todavía no guarda historial"
        p="Llega con la próxima actualización de tu caja. Mientras, puedes ver lo de ahora en vivo."
        onLive={goLive}
      />
    );
  } else if (ready && ready.points.length === 0) {
    blocked = ready.since ? (
      <EmptyState
        h="Nada guardado en este periodo"
        p="Tu caja no guardó lecturas en este tiempo: estuvo apagada o su medidor no contestó."
        onLive={goLive}
      />
    ) : (
      <EmptyState
        h="Todavía no hay historial"
        p="Empecé a guardar hace un momento: la gráfica de una hora se llena en una hora, la de 24 horas mañana a esta hora y la de 31 días en un mes."
        onLive={goLive}
      />
    );
  }

  const pointsOf = (metric: Metric | "temp"): ChartPoint[] => {
    if (period === "live") {
      return livePoints(live.samples, now, (s: MetricSample) =>
        metric === "temp" ? (s.temp ?? 0) : s[metric],
      );
    }
    if (!ready) return [];
    return historyPoints(ready, (p: HistoryPoint) =>
      metric === "temp" ? (p.temp[0] ?? 0) : p[metric][0],
    );
  };
  const stepX =
    period === "live"
      ? LIVE_STEP_MS / LIVE_WINDOW_MS
      : ready
        ? (ready.stepS * 1000) / (ready.to - ready.from)
        : 1;
  const maxOf = (metric: Metric) => (point: ChartPoint) =>
    period === "live" || !ready
      ? null
      : (ready.points.find((p) => p.t === point.t)?.[metric][1] ?? null);
  const when = (point: ChartPoint) =>
    pointWhen(point.t, period, period === "live" ? now : Date.now());

  const hot = gpu !== null && reading?.sample.temp != null && reading.sample.temp >= GPU_HOT_C;
  const full = gpu !== null && reading !== null && reading.sample.vram >= VRAM_FULL_PERCENT;
  const cards: {
    metric: Metric;
    h: string;
    d: string;
    value: string;
    badge?: string;
    limit?: number;
  }[] = [
    {
      metric: "cpu",
      h: "Procesador",
      d: reading?.cores ? `${reading.cores} núcleos` : "De tu caja",
      value: reading ? percent(reading.sample.cpu) : "—",
    },
    {
      metric: "mem",
      h: "Memoria",
      d:
        reading?.ramUsedGb != null && reading.ramTotalGb != null
          ? `${reading.ramUsedGb.toFixed(1)} de ${reading.ramTotalGb} GB`
          : "De tu caja",
      value: reading ? percent(reading.sample.mem) : "—",
    },
    {
      metric: "gpu",
      h: "GPU",
      d: gpu
        ? `${gpuShortName(gpu.name)}${reading?.sample.temp != null ? ` · ${Math.round(reading.sample.temp)} °C` : ""}`
        : "Sin tarjeta de video",
      value: gpu && reading ? percent(reading.sample.gpu) : "—",
      badge: hot ? "Caliente" : undefined,
    },
    {
      metric: "vram",
      h: "VRAM",
      d: "Memoria de la tarjeta de video",
      value:
        gpu?.vramUsedMb != null && gpu.vramTotalMb != null
          ? `${gb(gpu.vramUsedMb)} / ${gb(gpu.vramTotalMb)} GB`
          : "—",
      badge: full ? "Casi llena" : undefined,
      limit: VRAM_FULL_PERCENT,
    },
  ];

  // The live minute's own samples, or the period's stored averages and highest values.
  const periodStats = (key: Metric | "temp", pick: (s: MetricSample) => number | null) => {
    if (period === "live" || !ready) {
      return stats(live.samples.map(pick).filter((v): v is number => v !== null));
    }
    const pair = (p: HistoryPoint) => (key === "temp" ? p.temp : p[key]);
    const avgs = ready.points.map((p) => pair(p)[0]).filter((v): v is number => v !== null);
    const maxes = ready.points.map((p) => pair(p)[1]).filter((v): v is number => v !== null);
    const avg = stats(avgs);
    return avg && maxes.length > 0 ? { avg: avg.avg, max: Math.max(...maxes) } : null;
  };
  const rows: {
    t: string;
    key: Metric | "temp";
    now: string;
    pick: (s: MetricSample) => number | null;
    unit: string;
    limit: string;
  }[] = [
    {
      t: "Procesador",
      key: "cpu",
      now: reading ? percent(reading.sample.cpu) : "—",
      pick: (s) => s.cpu,
      unit: " %",
      limit: "—",
    },
    {
      t: "Memoria",
      key: "mem",
      now: reading ? percent(reading.sample.mem) : "—",
      pick: (s) => s.mem,
      unit: " %",
      limit: "—",
    },
  ];
  if (gpu) {
    rows.push(
      {
        t: "GPU",
        key: "gpu",
        now: percent(reading?.sample.gpu ?? 0),
        pick: (s) => s.gpu,
        unit: " %",
        limit: "—",
      },
      {
        t: "Temperatura de la GPU",
        key: "temp",
        now: reading?.sample.temp != null ? `${Math.round(reading.sample.temp)} °C` : "—",
        pick: (s) => s.temp,
        unit: " °C",
        limit: `${GPU_HOT_C} °C`,
      },
      {
        t: "VRAM",
        key: "vram",
        now: percent(reading?.sample.vram ?? 0),
        pick: (s) => s.vram,
        unit: " %",
        limit:
          gpu.vramTotalMb != null ? `${((gpu.vramTotalMb * 0.95) / 1024).toFixed(1)} GB` : "95 %",
      },
    );
  }

  const missing = noReading(live);
  return (
    <div className="mt-page">
      <header className="mt-head">
        <h1 className="fd">Métricas</h1>
        <div className="mt-tabs" role="tablist" onKeyDown={onRovingKeyDown}>
          {PERIODS.map(([id, label]) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={period === id}
              tabIndex={rovingTabIndex(period === id)}
              className={period === id ? "rt-chip sel" : "rt-chip"}
              onClick={() => setPeriod(id)}
            >
              {label}
            </button>
          ))}
        </div>
        <span className="mt-status">{statusLine(live, period)}</span>
        <V3Button
          t={table ? "Ver gráficas" : "Ver tabla"}
          tipo="text"
          onClick={() => setTable(!table)}
        />
      </header>
      <p className="mt-summary" role="status">
        {summaryLine(live, peakOf(ready, Date.now(), period))}
        {missing && <V3Button t="Reintentar" tipo="text" onClick={() => pageLiveMetrics.tick()} />}
      </p>
      {blocked ??
        (table ? (
          <table className="mt-table">
            <thead>
              <tr>
                {["Medida", "Ahora", "Promedio", "Máximo", "Límite"].map((h) => (
                  <th key={h}>{h}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {rows.map((row) => {
                const s = periodStats(row.key, row.pick);
                return (
                  <tr key={row.t}>
                    <td>{row.t}</td>
                    <td>{row.now}</td>
                    <td>{s ? `${Math.round(s.avg)}${row.unit}` : "—"}</td>
                    <td>{s ? `${Math.round(s.max)}${row.unit}` : "—"}</td>
                    <td>{row.limit}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        ) : (
          <div className="mt-cards">
            {cards.map((card) => (
              <section key={card.metric} className="cf-card mt-card" aria-label={card.h}>
                <header className="mt-card-head">
                  <span className="fd">{card.h}</span>
                  {card.badge && <V3Badge t={card.badge} tono="mal" />}
                  <strong className="mt-value">{card.value}</strong>
                </header>
                <span className="mt-card-d">{card.d}</span>
                {(card.metric === "cpu" || card.metric === "mem" || gpu) && (
                  <MetricsChart
                    label={card.h}
                    points={pointsOf(card.metric)}
                    stepX={stepX}
                    maxOf={maxOf(card.metric)}
                    format={percent}
                    when={when}
                    limit={card.limit}
                  />
                )}
              </section>
            ))}
          </div>
        ))}
      <Sources live={live} />
      {gpu && gpu.vramUsedMb != null && gpu.vramTotalMb != null && (
        <section className="cf-card mt-vram" aria-label="En qué se va la VRAM">
          <h2 className="fd">En qué se va la VRAM</h2>
          <p>{`${gb(gpu.vramUsedMb)} de ${gb(gpu.vramTotalMb)} GB en uso`}</p>
          <div className="mt-vram-bar">
            <span
              style={{ width: `${Math.min(100, (gpu.vramUsedMb / gpu.vramTotalMb) * 100)}%` }}
            />
          </div>
          <p>
            {full
              ? "Casi no cabe otro modelo: lo que se cargue ahora tendrá que esperar a que otro se descargue."
              : `El modelo de ${agente} se queda cargado todo el tiempo para contestarte sin esperar. Todavía no mido cuánto usa cada modelo.`}
          </p>
        </section>
      )}
      {reading && !missing && (
        <section className="cf-card mt-ask" aria-label={`Pregúntale a ${agente}`}>
          <h2 className="fd">{`Pregúntale a ${agente}`}</h2>
          {gpu && (
            <V3Button
              t="¿Qué tan caliente está la caja?"
              onClick={() =>
                onStartChat(
                  `¿Qué tan caliente está la caja? Ahora la tarjeta de video (${gpuShortName(gpu.name)}) está al ${Math.round(reading.sample.gpu)} %${reading.sample.temp != null ? ` y a ${Math.round(reading.sample.temp)} °C` : ""}, y el procesador al ${Math.round(reading.sample.cpu)} %.`,
                )
              }
            />
          )}
          <V3Button
            t="¿Me conviene más memoria?"
            onClick={() =>
              onStartChat(
                `¿Me conviene más memoria? Ahora uso ${percent(reading.sample.mem)} de la memoria${reading.ramTotalGb != null ? ` (${reading.ramUsedGb?.toFixed(1) ?? "?"} de ${reading.ramTotalGb} GB)` : ""}${gpu?.vramUsedMb != null && gpu.vramTotalMb != null ? ` y ${gb(gpu.vramUsedMb)} de ${gb(gpu.vramTotalMb)} GB de la tarjeta de video` : ""}.`,
              )
            }
          />
        </section>
      )}
    </div>
  );
}

function Sources({ live }: { live: LiveState }) {
  const approximate = live.last?.approximate === true;
  const gpu = live.last?.gpu != null;
  return (
    <section className="cf-card mt-sources" aria-label="De dónde salen los números">
      <h2 className="fd">De dónde salen los números</h2>
      <dl>
        <dt>CPU y memoria</dt>
        <dd>{approximate ? "desde el contenedor · aproximado" : "leídos en la caja · cada 1 s"}</dd>
        <dt>GPU y VRAM</dt>
        <dd>{gpu ? "NVML de NVIDIA · cada 1 s" : "sin tarjeta de video"}</dd>
        <dt>Modelos</dt>
        <dd>todavía no se mide cada uno</dd>
        <dt>Historial</dt>
        <dd>por minuto 24 h · por hora 31 días</dd>
      </dl>
    </section>
  );
}
