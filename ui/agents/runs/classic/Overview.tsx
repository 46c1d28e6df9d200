// The classic overview's numbers: today's use against the daily budget, and the metrics of each
// spec version. Both are read again while they are shown.
import { ThumbsDown, ThumbsUp } from "lucide-react";
import { budgetOf, usageLines } from "../rules";
import type { RunsApi } from "../runsApi";
import { useAgentUsage, useMetrics } from "../usePoll";
import { listDuration } from "../trace";

const BAR_CLASS = { ok: "bg-green-500", warn: "bg-amber-500", over: "bg-red-500" } as const;

export function UsageToday({ agentId, api }: { agentId: string; api: RunsApi }) {
  const { data } = useAgentUsage(api, agentId);
  if (!data) return null;
  const budget = budgetOf(data);
  const [today, limits] = usageLines(data);
  return (
    <section aria-label="Uso de hoy" className="space-y-1">
      <p className="text-sm font-medium">Uso de hoy</p>
      {budget.percent !== null && (
        <div
          role="meter"
          aria-label="Presupuesto diario"
          aria-valuenow={budget.percent}
          aria-valuemin={0}
          aria-valuemax={100}
          data-level={budget.level}
          className="h-2 w-full rounded bg-gray-200"
        >
          <div
            className={`h-2 rounded ${BAR_CLASS[budget.level]}`}
            style={{ width: `${budget.percent}%` }}
          />
        </div>
      )}
      <p className="text-xs">{today}</p>
      {limits && <p className="text-xs opacity-70">{limits}</p>}
    </section>
  );
}

const pct = (value: number | null) => (value === null ? "—" : `${value}%`);

export function MetricsTable({ agentId, api }: { agentId: string; api: RunsApi }) {
  const { data } = useMetrics(api, agentId);
  const rows = data ?? [];
  return (
    <section aria-label="Métricas por versión" className="space-y-1">
      <p className="text-sm font-medium">Métricas por versión</p>
      <table className="w-full text-xs">
        <thead>
          <tr>
            {[
              "Versión",
              "Ejecuciones",
              "Éxito",
              "Valoración",
              "Tokens prom.",
              "Duración prom.",
              "Pruebas",
            ].map((title) => (
              <th key={title} className="text-left">
                {title}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row, i) => (
            <tr key={row.spec_version ?? `sin-${i}`}>
              <td>{row.spec_version === null ? "sin versión" : `v${row.spec_version}`}</td>
              <td>{row.runs}</td>
              <td>{pct(row.success_pct)}</td>
              <td>
                <ThumbsUp size={12} aria-label="arriba" className="inline" /> {row.rating_up}{" "}
                <ThumbsDown size={12} aria-label="abajo" className="inline" /> {row.rating_down}
                {row.rating_up_pct !== null && ` (${row.rating_up_pct}% arriba)`}
              </td>
              <td>{row.tokens_avg ? row.tokens_avg : "—"}</td>
              <td>{listDuration(row.duration_ms_avg)}</td>
              <td>
                {row.tests_total !== null && row.tests_total > 0
                  ? `${row.tests_passed ?? 0}/${row.tests_total}`
                  : "—"}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <p className="text-xs opacity-70">
        Las ejecuciones en modo prueba no cuentan como ejecuciones; «Pruebas» es el último pase por
        versión.
      </p>
    </section>
  );
}
