import { useCallback, useEffect, useState } from "react";
import { useBoxQuery } from "../../shell/kit";
import {
  V3Button,
  V3Card,
  V3ErrorRow,
  V3Loading,
  V3Row,
  V3Segmented,
  v3Request,
  type V3Option,
} from "../../shell/v3kit";
import {
  RECOMMENDATION_PHRASES,
  dayOfMonth,
  readLastReport,
  readLearned,
  type Learned,
  type RemReport,
} from "../learned";
import type { V3SectionProps } from "../types";

type Tab = "patterns" | "facts" | "consolidations" | "recommendations";
const TABS: readonly V3Option<Tab>[] = [
  ["patterns", "Patrones"],
  ["facts", "Hechos"],
  ["consolidations", "Consolidaciones"],
  ["recommendations", "Recomendaciones"],
];
const PERIODS: readonly V3Option<string>[] = [
  ["1", "Hoy"],
  ["7", "7 días"],
  ["30", "30 días"],
];
const EMPTY: Record<Tab, string> = {
  patterns: "Todavía no veo patrones en este periodo",
  facts: "No aprendí datos nuevos en este periodo",
  consolidations: "No ordené recuerdos en este periodo",
  recommendations: "No tengo recomendaciones en este periodo",
};
export const V3_LEARNED_ROWS = 40;

/** The rows of one tab, as title and detail, at most 40. */
export function learnedRows(learned: Learned, tab: Tab): { t: string; d: string }[] {
  const rows: { t: string; d: string }[] = [];
  if (tab === "patterns") {
    for (const p of learned.patterns) {
      const once = p.count <= 1 || !p.firstSeen || p.firstSeen === p.lastSeen;
      rows.push({
        t: p.description,
        d: once
          ? `Visto el ${dayOfMonth(p.lastSeen ?? p.firstSeen)}`
          : `Visto ${p.count} veces, del ${dayOfMonth(p.firstSeen)} al ${dayOfMonth(p.lastSeen)}`,
      });
    }
  } else if (tab === "facts") {
    for (const f of learned.facts) {
      rows.push({
        t: f.fact,
        d: f.quote ? `«${f.quote}» · ${dayOfMonth(f.date)}` : dayOfMonth(f.date),
      });
    }
  } else if (tab === "consolidations") {
    for (const c of learned.consolidations) {
      if (c.type === "keep") continue;
      const t =
        c.type === "merge"
          ? `Uní ${c.ids.length} recuerdos: «${c.mergedFact ?? ""}»`
          : c.ids.length === 1
            ? "Olvidé un recuerdo"
            : `Olvidé ${c.ids.length} recuerdos`;
      rows.push({ t, d: `${c.reason ?? ""} · ${dayOfMonth(c.date)}` });
    }
  } else {
    for (const r of learned.recommendations) {
      rows.push({
        t: r.text,
        d: `${RECOMMENDATION_PHRASES[r.type] ?? r.type} · ${dayOfMonth(r.date)}`,
      });
    }
  }
  return rows.slice(0, V3_LEARNED_ROWS);
}

type Read = { type: "loading" } | { type: "failed" } | { type: "ready"; value: Learned };

/** What the nightly processing learned, in the v3 settings, and the run on demand. */
export function V3LearnedSection({ avisa, onTab }: V3SectionProps) {
  const [tab, setTab] = useState<Tab>("patterns");
  const [days, setDays] = useState("7");
  const [read, setRead] = useState<Read>({ type: "loading" });
  const lastReport = useBoxQuery({
    key: ["nce", "last-report"],
    read: () => v3Request("nce/reports?limit=1").then(readLastReport),
  });
  const report: RemReport | null | "loading" = lastReport.isPending
    ? "loading"
    : (lastReport.data ?? null);

  const load = useCallback(async (window: string) => {
    setRead({ type: "loading" });
    try {
      const [patterns, digest] = await Promise.all([
        v3Request(`nce/patterns?days=${window}`),
        v3Request(`nce/digest?days=${window}`),
      ]);
      setRead({ type: "ready", value: readLearned(patterns, digest) });
    } catch {
      setRead({ type: "failed" });
    }
  }, []);
  useEffect(() => {
    void load(days);
  }, [days, load]);

  const runNow = async () => {
    try {
      await v3Request("nce/admin/trigger", { body: {} });
      avisa("Empecé la Fase REM; tarda unos minutos");
    } catch (error) {
      const text = error instanceof Error ? error.message : "";
      const status = (error as { status?: number }).status;
      avisa(
        status === 403 || /403|admin/i.test(text) ? "Solo el administrador la puede correr" : text,
        "mal",
      );
    }
  };

  const rows = read.type === "ready" ? learnedRows(read.value, tab) : [];
  return (
    <>
      <V3Card h="Lo que he aprendido">
        <V3Segmented<Tab> valor={tab} opciones={TABS} onChange={setTab} />
        <V3Segmented valor={days} opciones={PERIODS} onChange={setDays} />
        {read.type === "loading" && <V3Loading />}
        {read.type === "failed" && (
          <V3ErrorRow t="No pude leer lo que aprendí" onReintentar={() => void load(days)} />
        )}
        {read.type === "ready" && rows.length === 0 && <V3Row t={EMPTY[tab]} />}
        {rows.map((row, i) => (
          <V3Row key={i} t={row.t} d={row.d} />
        ))}
        {rows.length > 0 && (
          <V3Row t="Para corregir u olvidar algo de lo que sé de ti, ve a Memoria.">
            <V3Button t="Abrir Memoria" onClick={() => onTab("memory")} />
          </V3Row>
        )}
      </V3Card>
      <V3Card h="Fase REM">
        <V3Row
          t="Ordenar lo aprendido ahora"
          d={
            report === "loading"
              ? "Revisando…"
              : report
                ? `La última fue el ${dayOfMonth(report.date)} · tardó ${report.minutes} min`
                : "Todavía no ha corrido ninguna"
          }
        >
          <V3Button t="Ejecutar ahora" onClick={() => void runNow()} />
        </V3Row>
      </V3Card>
    </>
  );
}
