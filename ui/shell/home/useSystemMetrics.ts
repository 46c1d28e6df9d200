// The dashboard's live metrics: asked at mount and every 5 s while the card is shown. Each answer
// adds one sample per tile; a failure marks the box unreachable until the next answer and keeps the
// samples already drawn.
import { useEffect, useState } from "react";
import { HOME_API, type HomeApi } from "./homeApi";
import { addSamples, NO_SAMPLES, readMetrics, type Metrics, type Samples } from "./systemStatus";

export const METRICS_POLL_MS = 5000;

export interface SystemMetricsView {
  /** The last answer read, or null before the first. */
  metrics: Metrics | null;
  samples: Samples;
  unreachable: boolean;
}

export function useSystemMetrics(api: HomeApi = HOME_API): SystemMetricsView {
  const [view, setView] = useState<SystemMetricsView>({
    metrics: null,
    samples: NO_SAMPLES,
    unreachable: false,
  });

  useEffect(() => {
    let alive = true;
    const ask = async () => {
      const read = await api.metrics();
      if (!alive) return;
      setView((before) => {
        if (!read.ok) return { ...before, unreachable: true };
        const metrics = readMetrics(read.value);
        return { metrics, samples: addSamples(before.samples, metrics), unreachable: false };
      });
    };
    void ask();
    const timer = window.setInterval(() => void ask(), METRICS_POLL_MS);
    return () => {
      alive = false;
      window.clearInterval(timer);
    };
  }, [api]);

  return view;
}
