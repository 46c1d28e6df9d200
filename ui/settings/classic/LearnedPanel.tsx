import { useCallback, useEffect, useState } from "react";
import { Button, Card, ErrorText, fieldClass, mutedClass, useFleeting } from "../../shell/kit";
import {
  CONSOLIDATION_LABELS,
  IMPORTANCE_LABELS,
  RECOMMENDATION_LABELS,
  agoText,
  backfillDays,
  backfillDefaults,
  backfillReady,
  categoryLabel,
  longDay,
  plural,
  type Learned,
  type PersonalitySuggestion,
} from "../learned";
import { answerSuggestion, backfill, loadLearned, loadSuggestion, triggerRun } from "../learnedApi";
import type { ClassicPanelProps } from "../types";

const WINDOWS: [number, string][] = [
  [7, "Semana"],
  [30, "Mes"],
  [90, "3 meses"],
];
type Tab = "patterns" | "facts" | "consolidations" | "recommendations";
const TAB_WORDS: Record<Tab, [string, string]> = {
  patterns: ["Patrones", "patrones"],
  facts: ["Hechos", "hechos"],
  consolidations: ["Consolidaciones", "consolidaciones"],
  recommendations: ["Recomendaciones", "recomendaciones"],
};
const QUEUED_MS = 12_000;
const BACKFILL_MS = 15_000;

/** What the nightly processing noticed, in the classic settings. */
export function LearnedPanel({ dark, isAdmin }: ClassicPanelProps) {
  const [days, setDays] = useState(30);
  const [tab, setTab] = useState<Tab>("patterns");
  const [learned, setLearned] = useState<Learned | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [suggestion, setSuggestion] = useState<PersonalitySuggestion | null>(null);
  const [answering, setAnswering] = useState<"apply" | "dismiss" | null>(null);
  const [queueing, setQueueing] = useState(false);
  const [queued, setQueued] = useFleeting<string>(QUEUED_MS);
  const [backfilled, setBackfilled] = useFleeting<string>(BACKFILL_MS);
  const [adminError, setAdminError] = useState<string | null>(null);
  const [range, setRange] = useState<{ from: string; to: string; max: string } | null>(null);

  const load = useCallback(async (window: number) => {
    setLearned(null);
    setError(null);
    const [answer, found] = await Promise.all([loadLearned(window), loadSuggestion()]);
    if (answer.ok) setLearned(answer.value);
    else setError(answer.text);
    setSuggestion(found);
  }, []);
  useEffect(() => {
    void load(days);
  }, [days, load]);

  const now = Date.now();
  const answer = async (action: "apply" | "dismiss") => {
    if (!suggestion) return;
    setAnswering(action);
    const result = await answerSuggestion(action, suggestion.reportDate);
    setAnswering(null);
    if (!result.ok) setError(result.text);
    await load(days);
  };
  const run = async () => {
    setQueueing(true);
    setAdminError(null);
    const result = await triggerRun();
    setQueueing(false);
    if (!result.ok) setAdminError(result.text);
    else
      setQueued(
        `NCE encolado. Tarda 5-15 min según volumen — usa Recargar para ver el reporte cuando termine.${result.value ? ` task: ${result.value.slice(0, 8)}` : ""}`,
      );
  };
  const sendBackfill = async () => {
    if (!range) return;
    setAdminError(null);
    const result = await backfill(range.from, range.to);
    if (!result.ok) {
      setAdminError(result.text);
      return;
    }
    const n = result.value || backfillDays(range.from, range.to);
    setBackfilled(
      `Backfill encolado: ${n} día(s). Tarda ~${10 * n} min en total — el worker procesa uno a uno. ${n} task(s)`,
    );
    setRange(null);
  };

  const counts: Record<Tab, number> = {
    patterns: learned?.patterns.length ?? 0,
    facts: learned?.facts.length ?? 0,
    consolidations: learned?.consolidations.filter((c) => c.type !== "keep").length ?? 0,
    recommendations: learned?.recommendations.length ?? 0,
  };

  return (
    <div className="space-y-4">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h2 className="text-lg font-semibold">Lo que he aprendido de ti</h2>
          <p className={mutedClass(dark)}>
            Cada noche reviso nuestras conversaciones y noto patrones.
          </p>
        </div>
        <div className="flex flex-wrap gap-2">
          {WINDOWS.map(([window, label]) => (
            <Button
              key={window}
              kind={days === window ? "primary" : "plain"}
              aria-pressed={days === window}
              onClick={() => setDays(window)}
            >
              {label}
            </Button>
          ))}
          <Button onClick={() => void load(days)}>Recargar</Button>
          {isAdmin && (
            <>
              <Button disabled={queueing} onClick={() => void run()}>
                {queueing ? "Encolando…" : "Ejecutar ahora"}
              </Button>
              <Button onClick={() => setRange(range ? null : backfillDefaults(now))}>
                Backfill
              </Button>
            </>
          )}
        </div>
      </header>
      {queued && (
        <p role="status" className="text-sm">
          {queued}
        </p>
      )}
      {backfilled && (
        <p role="status" className="text-sm">
          {backfilled}
        </p>
      )}
      <ErrorText>{adminError}</ErrorText>
      {range && (
        <Card dark={dark} title="Reprocesar reportes históricos">
          <p className={`text-sm ${mutedClass(dark)}`}>
            Cada fecha en el rango se vuelve a ejecutar (sobrescribe el reporte existente). Las
            fechas se procesan secuencialmente — ~10-15 min cada una. Hoy NO está permitido.
          </p>
          <div className="mt-3 flex flex-wrap items-end gap-3">
            <label>
              <span className="block text-sm">Desde</span>
              <input
                type="date"
                className={fieldClass(dark)}
                max={range.max}
                value={range.from}
                onChange={(e) => setRange({ ...range, from: e.target.value })}
              />
            </label>
            <label>
              <span className="block text-sm">Hasta</span>
              <input
                type="date"
                className={fieldClass(dark)}
                max={range.max}
                value={range.to}
                onChange={(e) => setRange({ ...range, to: e.target.value })}
              />
            </label>
            <Button
              kind="primary"
              disabled={!backfillReady(range.from, range.to, range.max)}
              onClick={() => void sendBackfill()}
            >
              Encolar backfill
            </Button>
          </div>
        </Card>
      )}
      {suggestion && (
        <Card dark={dark} title="Tengo una sugerencia para ajustar mi tono">
          <p className={`text-sm ${mutedClass(dark)}`}>
            {`Basada en lo que noté el ${longDay(suggestion.reportDate)} · confianza ${Math.round(suggestion.confidence * 100)}%`}
          </p>
          <p className="mt-2">{suggestion.adjustment}</p>
          <div className="mt-2 flex flex-wrap gap-2 text-sm">
            {suggestion.length && (
              <span className="rounded-full bg-current/10 px-2">{`Longitud: ${suggestion.length}`}</span>
            )}
            {suggestion.formality && (
              <span className="rounded-full bg-current/10 px-2">{`Formalidad: ${suggestion.formality}`}</span>
            )}
            {suggestion.emotion && suggestion.emotion !== "neutral" && (
              <span className="rounded-full bg-current/10 px-2">{`Tu estado: ${suggestion.emotion}`}</span>
            )}
          </div>
          <div className="mt-3 flex items-center gap-2">
            <Button
              kind="primary"
              disabled={answering !== null}
              onClick={() => void answer("apply")}
            >
              {answering === "apply" ? "Aplicando…" : "Aplicar"}
            </Button>
            <Button disabled={answering !== null} onClick={() => void answer("dismiss")}>
              {answering === "dismiss" ? "Descartando…" : "Descartar"}
            </Button>
            <span className={`text-sm ${mutedClass(dark)}`}>
              Si descartas, no la volveré a mostrar.
            </span>
          </div>
        </Card>
      )}
      <div className="flex flex-wrap gap-2" role="tablist">
        {(Object.keys(TAB_WORDS) as Tab[]).map((id) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            className={
              tab === id
                ? "rounded-lg bg-accent px-3 py-1.5 text-sm text-white"
                : "rounded-lg px-3 py-1.5 text-sm"
            }
            onClick={() => setTab(id)}
          >
            {`${TAB_WORDS[id][0]} ${counts[id]}`}
          </button>
        ))}
      </div>
      <ErrorText>{error}</ErrorText>
      {!learned && !error && <p className={mutedClass(dark)}>{`Cargando ${TAB_WORDS[tab][1]}…`}</p>}
      {learned && <LearnedTab tab={tab} learned={learned} days={days} now={now} dark={dark} />}
    </div>
  );
}

function LearnedTab({
  tab,
  learned,
  days,
  now,
  dark,
}: {
  tab: Tab;
  learned: Learned;
  days: number;
  now: number;
  dark: boolean;
}) {
  const r = learned.reports;
  const muted = mutedClass(dark);
  if (r === 0) {
    return (
      <p className={muted}>
        {`Aún no hay análisis nocturnos en los últimos ${days} días. El NCE corre cada noche y necesita al menos un día de conversaciones para empezar a notar patrones.`}
      </p>
    );
  }
  if (tab === "patterns") {
    if (learned.patterns.length === 0) {
      return (
        <p
          className={muted}
        >{`Analicé ${r} noche(s) pero no detecté patrones recurrentes con suficiente confianza. Prueba a hablar conmigo más a menudo y vuelve más tarde.`}</p>
      );
    }
    const fresh = learned.patterns.filter((p) => p.isNew);
    const old = learned.patterns.filter((p) => !p.isNew);
    return (
      <div className="space-y-3">
        {fresh.length > 0 && (
          <h3 className="font-semibold">{`Esta semana · ${plural(fresh.length, "patrón nuevo", "patrones nuevos")}`}</h3>
        )}
        {fresh.map((p) => (
          <PatternCard key={p.key} pattern={p} now={now} dark={dark} />
        ))}
        {old.length > 0 && (
          <h3 className="font-semibold">
            {`Patrones consolidados · ${plural(old.length, "patrón recurrente", "patrones recurrentes")} en ${plural(r, "noche analizada", "noches analizadas")}`}
          </h3>
        )}
        {old.map((p) => (
          <PatternCard key={p.key} pattern={p} now={now} dark={dark} />
        ))}
      </div>
    );
  }
  if (tab === "facts") {
    if (learned.facts.length === 0) {
      return (
        <p
          className={muted}
        >{`El NCE no extrajo hechos nuevos en los últimos ${days} días (${r} noches analizadas). Suele ser conservador: si lo que dijiste ya está memorizado, no duplica.`}</p>
      );
    }
    const groups: [string, typeof learned.facts][] = [
      ["Esta semana", learned.facts.filter((f) => f.isNew)],
      ["Anteriores", learned.facts.filter((f) => !f.isNew)],
    ];
    return (
      <div className="space-y-3">
        {groups
          .filter(([, rows]) => rows.length > 0)
          .map(([title, rows]) => (
            <section key={title} className="space-y-2">
              <h3 className="font-semibold">{title}</h3>
              {rows.map((f, i) => (
                <Card key={i} dark={dark}>
                  <span className="text-xs uppercase">
                    {IMPORTANCE_LABELS[f.importance] ?? f.importance}
                  </span>
                  <p>{f.fact}</p>
                  {f.quote && <p className={`text-sm ${muted}`}>{`“${f.quote}”`}</p>}
                  <p className={`text-xs ${muted}`}>{agoText(f.date, now)}</p>
                </Card>
              ))}
            </section>
          ))}
      </div>
    );
  }
  if (tab === "consolidations") {
    const shown = learned.consolidations.filter((c) => c.type !== "keep");
    const kept = learned.consolidations.length - shown.length;
    if (shown.length === 0) {
      return (
        <div className={muted}>
          <p>{`El NCE no fusionó, olvidó ni eliminó memorias en los últimos ${days} días. Su política por defecto es conservadora: ante la duda, conserva.`}</p>
          <p>{`${r} noches analizadas · ${kept} decisión(es) "conservar" omitidas.`}</p>
        </div>
      );
    }
    return (
      <div className="space-y-2">
        <h3 className="font-semibold">{`Decisiones de consolidación · ${plural(shown.length, "decisión registrada", "decisiones registradas")}`}</h3>
        {shown.map((c, i) => (
          <Card key={i} dark={dark}>
            <span className="text-xs uppercase">{CONSOLIDATION_LABELS[c.type]}</span>
            {c.mergedFact && <p>{c.mergedFact}</p>}
            {c.reason && <p className={`text-sm ${muted}`}>{c.reason}</p>}
            <p
              className={`text-xs ${muted}`}
            >{`${categoryLabel(c.category)} · ${plural(c.ids.length, "memoria afectada", "memorias afectadas")}`}</p>
          </Card>
        ))}
      </div>
    );
  }
  if (learned.recommendations.length === 0) {
    return (
      <p
        className={muted}
      >{`Sin recomendaciones en los últimos ${days} días. Aparecen aquí cuando el NCE detecta señal clara para mejorar el día siguiente.`}</p>
    );
  }
  const groups: [string, typeof learned.recommendations][] = [
    ["Esta semana", learned.recommendations.filter((x) => x.isNew)],
    ["Anteriores", learned.recommendations.filter((x) => !x.isNew)],
  ];
  return (
    <div className="space-y-3">
      {groups
        .filter(([, rows]) => rows.length > 0)
        .map(([title, rows]) => (
          <section key={title} className="space-y-2">
            <h3 className="font-semibold">{title}</h3>
            {rows.map((x, i) => (
              <Card key={i} dark={dark}>
                <span className="text-xs uppercase">{RECOMMENDATION_LABELS[x.type] ?? x.type}</span>
                {x.priority === "high" && (
                  <span className="ml-2 text-xs text-vel-danger">Alta</span>
                )}
                <p>{x.text}</p>
              </Card>
            ))}
          </section>
        ))}
    </div>
  );
}

function PatternCard({
  pattern,
  now,
  dark,
}: {
  pattern: Learned["patterns"][number];
  now: number;
  dark: boolean;
}) {
  const percent = Math.round(pattern.confidence * 100);
  const ago = agoText(pattern.lastSeen, now);
  return (
    <Card dark={dark}>
      <div className="flex items-center gap-2 text-xs uppercase">
        <span>{categoryLabel(pattern.category)}</span>
        {pattern.isNew && <span className="rounded bg-accent px-1.5 text-white">Nuevo</span>}
      </div>
      <p className="mt-1">{pattern.description}</p>
      <div className="mt-2 flex items-center gap-2" title={`Confianza ${percent}%`}>
        <div className="h-1.5 w-32 rounded-full bg-current/10">
          <div className="h-1.5 rounded-full bg-accent" style={{ width: `${percent}%` }} />
        </div>
        <span className="text-sm">{`${percent}%`}</span>
      </div>
      <p className={`text-xs ${mutedClass(dark)}`}>
        {pattern.count > 1 ? `${pattern.count}× · ${ago}` : ago}
      </p>
      {pattern.actionable && pattern.suggestedAction && (
        <p className="mt-1 text-sm">{pattern.suggestedAction}</p>
      )}
    </Card>
  );
}
