// The classic tests view of one agent: each spec test with its latest result and checks, run one
// by one or all together.
import { useEffect, useState } from "react";
import type { TestResult, SpecTest } from "../records";
import { checkFailure, checkLine, latestResults, runStartText, testInputText } from "../rules";
import type { RunsApi } from "../runsApi";
import { listDuration } from "../trace";

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

function TestEntry({
  test,
  result,
  onRun,
  busy,
}: {
  test: SpecTest;
  result: TestResult | undefined;
  onRun(): void;
  busy: boolean;
}) {
  const state = !result ? "sin correr" : result.passed ? "pasó" : "falló";
  return (
    <li className="space-y-1 rounded border p-2" aria-label={`Prueba ${test.name}`}>
      <div className="flex flex-wrap items-center gap-2 text-sm">
        <span className="font-medium">{test.name}</span>
        <span
          className={result ? (result.passed ? "text-green-700" : "text-red-700") : "opacity-60"}
        >
          {state}
        </span>
        <span className="flex-1 truncate text-xs">{testInputText(test.input)}</span>
        {result && (
          <span className="text-xs">
            {result.created_at ? runStartText(result.created_at) : "ahora"} · {result.tokens} tokens
            · {listDuration(result.duration_ms)}
          </span>
        )}
        <button
          type="button"
          className="rounded border px-2 text-xs"
          onClick={onRun}
          disabled={busy}
        >
          Correr
        </button>
      </div>
      {result ? (
        <ul className="text-xs">
          {result.details.error && <li className="text-red-700">{result.details.error}</li>}
          {result.details.checks.map((check, i) => (
            <li key={i}>
              {check.passed ? "✓" : "✗"} {checkLine(check)}
              {!check.passed && ` — ${checkFailure(check)}`}
            </li>
          ))}
        </ul>
      ) : (
        <p className="text-xs opacity-70">
          Todavía no hay resultado. Corre la prueba para ver cada comprobación.
        </p>
      )}
      {result && result.details.dry_run_nodes.length > 0 && (
        <p className="text-xs opacity-70">
          Pasos que NO ejecutaron por ser modo prueba: {result.details.dry_run_nodes.join(", ")}.
        </p>
      )}
    </li>
  );
}

export interface TestsViewProps {
  agentId: string;
  api: RunsApi;
}

export function TestsView({ agentId, api }: TestsViewProps) {
  const [tests, setTests] = useState<SpecTest[]>([]);
  const [results, setResults] = useState<Map<string, TestResult>>(new Map());
  const [said, setSaid] = useState("");
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let live = true;
    api.tests(agentId).then(
      (listing) => {
        if (!live) return;
        setTests(listing.tests);
        setResults(latestResults(listing.runs));
      },
      (error: unknown) => live && setSaid(message(error)),
    );
    return () => {
      live = false;
    };
  }, [agentId, api]);

  const run = (names?: string[]) => {
    setBusy(true);
    api
      .runTests(agentId, names)
      .then(
        (answer) => {
          setResults((shown) => {
            const next = new Map(shown);
            for (const result of answer.results) next.set(result.name, result);
            return next;
          });
          setSaid(`${answer.passed} de ${answer.total} pasaron.`);
        },
        (error: unknown) => setSaid(message(error)),
      )
      .finally(() => setBusy(false));
  };

  return (
    <section aria-label="Pruebas" className="space-y-2">
      <p className="text-xs opacity-70">
        Corren en modo prueba: el modelo y las lecturas sí ejecutan; avisos, documentos, tablas e
        hilo no. Nada sale hacia afuera.
      </p>
      <button
        type="button"
        className="rounded border px-2 text-sm"
        onClick={() => run()}
        disabled={busy || tests.length === 0}
      >
        Correr todas
      </button>
      {said && <p className="text-sm">{said}</p>}
      {tests.length === 0 ? (
        <div className="text-sm">
          <p>Este agente no tiene pruebas todavía.</p>
          <p className="text-xs opacity-70">
            Convierte una ejecución del historial en prueba, o añade `tests:` en el YAML del grafo.
          </p>
        </div>
      ) : (
        <ul className="space-y-1">
          {tests.map((test) => (
            <TestEntry
              key={test.name}
              test={test}
              result={results.get(test.name)}
              busy={busy}
              onRun={() => run([test.name])}
            />
          ))}
        </ul>
      )}
    </section>
  );
}
