// The v3 tests tab: each test with its latest outcome in one line, run one by one or all, always
// dry.
import { useState } from "react";
import { useBusyAction } from "../../../shell/kit";
import { V3Button, V3Card, V3Explain, V3Row } from "../../../shell/v3kit";
import { AgentsFetchError } from "../../api";
import type { SpecTest } from "../records";
import { v3TestRunMessage, v3TestState } from "../rules";
import type { RunsApi } from "../runsApi";
import { useAgentTests } from "../useAgentTests";

const detalle = (error: unknown, fallback: string) =>
  error instanceof AgentsFetchError ? error.detalle : fallback;

const NO_TESTS: SpecTest[] = [];

export interface V3TestsProps {
  agentId: string;
  api: RunsApi;
  avisa(text: string): void;
  /** "Ir al Historial": where runs become tests. */
  onGoHistory(): void;
}

export function V3Tests({ agentId, api, avisa, onGoHistory }: V3TestsProps) {
  const listing = useAgentTests(agentId, api);
  // A failed read shows the tab as if the agent had none yet.
  const tests = listing.tests ?? (listing.error ? NO_TESTS : null);
  const { results, record } = listing;
  const [said, setSaid] = useState("");
  const trial = useBusyAction();
  const busy = trial.busy;

  const run = (names?: string[]) =>
    void trial.run(async () => {
      try {
        const answer = await api.runTests(agentId, names);
        record(answer.results);
        const text = v3TestRunMessage(answer.results);
        setSaid(text);
        avisa(text);
      } catch (error) {
        avisa(detalle(error, "No pude correr las pruebas"));
      }
    });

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
