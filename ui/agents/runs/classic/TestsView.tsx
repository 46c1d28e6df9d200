// The classic tests view of one agent: each spec test with its latest result and checks, run one
// by one or all together.
import { useState } from "react";
import { useBusyAction } from "../../../shell/kit";
import type { TestResult, SpecTest } from "../records";
import { checkFailure, checkLine, runStartText, testInputText } from "../rules";
import type { RunsApi } from "../runsApi";
import { useAgentTests } from "../useAgentTests";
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

const NO_TESTS: SpecTest[] = [];

export interface TestsViewProps {
  agentId: string;
  api: RunsApi;
}

export function TestsView({ agentId, api }: TestsViewProps) {
  const listing = useAgentTests(agentId, api);
  const tests = listing.tests ?? NO_TESTS;
  const { results, record } = listing;
  const [said, setSaid] = useState("");
  const trial = useBusyAction(message);
  const busy = trial.busy;
  const shown = trial.failure ?? (said || (listing.error ? message(listing.error) : ""));

  const run = (names?: string[]) =>
    void trial.run(async () => {
      const answer = await api.runTests(agentId, names);
      record(answer.results);
      setSaid(`${answer.passed} de ${answer.total} pasaron.`);
    });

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
      {shown && <p className="text-sm">{shown}</p>}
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
