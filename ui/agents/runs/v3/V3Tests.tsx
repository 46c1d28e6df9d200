// The v3 tests tab: each test with its latest outcome in one line, run one by one or all, always
// dry.
import { useEffect, useState } from "react";
import { V3Button, V3Card, V3Explain, V3Row } from "../../../shell/v3kit";
import { AgentsFetchError } from "../../api";
import type { SpecTest, TestResult } from "../records";
import { latestResults, v3TestRunMessage, v3TestState } from "../rules";
import type { RunsApi } from "../runsApi";

const detalle = (error: unknown, fallback: string) =>
  error instanceof AgentsFetchError ? error.detalle : fallback;

export interface V3TestsProps {
  agentId: string;
  api: RunsApi;
  avisa(text: string): void;
  /** "Ir al Historial": where runs become tests. */
  onGoHistory(): void;
}

export function V3Tests({ agentId, api, avisa, onGoHistory }: V3TestsProps) {
  const [tests, setTests] = useState<SpecTest[] | null>(null);
  const [results, setResults] = useState<Map<string, TestResult>>(new Map());
  const [busy, setBusy] = useState(false);
  const [said, setSaid] = useState("");

  useEffect(() => {
    let live = true;
    api.tests(agentId).then(
      (listing) => {
        if (!live) return;
        setTests(listing.tests);
        setResults(latestResults(listing.runs));
      },
      () => live && setTests([]),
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
          const text = v3TestRunMessage(answer.results);
          setSaid(text);
          avisa(text);
        },
        (error: unknown) => avisa(detalle(error, "No pude correr las pruebas")),
      )
      .finally(() => setBusy(false));
  };

  if (tests === null) return null;
  return (
    <V3Card h="Pruebas" hint="Las pruebas nunca mandan nada: corren en seco.">
      {tests.length === 0 ? (
        <V3Row t="Todavía no tiene pruebas.">
          <V3Button t="Ir al Historial" onClick={onGoHistory} />
        </V3Row>
      ) : (
        <>
          {tests.map((test) => (
            <V3Row key={test.name} t={test.name} d={v3TestState(results.get(test.name))}>
              <V3Button t="Correr" disabled={busy} onClick={() => run([test.name])} />
            </V3Row>
          ))}
          <div className="cf-row">
            <V3Button t="Correr todas" tipo="primary" disabled={busy} onClick={() => run()} />
          </div>
          {said && <V3Explain>{said}</V3Explain>}
        </>
      )}
    </V3Card>
  );
}
