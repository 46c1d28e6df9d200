// The prompt suggestion of the v3 agent settings: offered once some of the last 50 runs were rated
// "down", proposed by the box for the first "llm.chat" step, and saved only on "Aplicar".
import { useState } from "react";
import { useBusyAction, useBoxQuery } from "../../../shell/kit";
import { V3Button, V3Card, V3Explain, V3Row } from "../../../shell/v3kit";
import type { AgentRecord } from "../../api";
import type { PromptSuggestion } from "../records";
import type { RunsApi } from "../runsApi";
import { applySuggestion, STEP_GONE_TEXT } from "../suggestion";

export const RATED_RUNS_READ = 50;

export interface V3PromptSuggestionProps {
  agent: AgentRecord;
  api: RunsApi;
  avisa(text: string): void;
  onSaved?(record: AgentRecord): void;
}

export function V3PromptSuggestion({ agent, api, avisa, onSaved }: V3PromptSuggestionProps) {
  const [suggestion, setSuggestion] = useState<PromptSuggestion | null>(null);
  const step = agent.spec?.graph.find((s) => s.node === "llm.chat");
  // A failed read counts as no thumbs down, so nothing is offered.
  const rated = useBoxQuery({
    key: ["agents", "runs", agent.id, "rated down"],
    source: api,
    read: async () => {
      const { runs } = await api.runs(agent.id, RATED_RUNS_READ);
      return runs.filter((r) => r.rating === "down").length;
    },
  });
  const downCount = rated.data ?? 0;
  const proposal = useBusyAction();
  const proposing = proposal.busy;

  if (!step || (downCount === 0 && !suggestion)) return null;

  const propose = () =>
    void proposal.run(() =>
      api
        .suggestPrompt(agent.id, step.id)
        .then(setSuggestion, () => avisa("No pude pensar una mejora ahora")),
    );
  const apply = () => {
    if (!suggestion || !agent.spec) return;
    const next = applySuggestion(agent.spec, step.id, "system_prompt", suggestion.new_prompt);
    if (!next) return avisa(STEP_GONE_TEXT);
    api.saveSpec(agent.id, next).then(
      (record) => {
        setSuggestion(null);
        avisa("Apliqué la mejora: queda como versión nueva");
        onSaved?.(record);
      },
      () => avisa("No pude pensar una mejora ahora"),
    );
  };

  if (suggestion)
    return (
      <V3Card h={`${agent.name} propone una mejora`}>
        <V3Explain>{suggestion.rationale}</V3Explain>
        <div className="cf-row stack">
          <pre className="cf-mono" style={{ whiteSpace: "pre-wrap" }}>
            {suggestion.new_prompt}
          </pre>
        </div>
        <V3Row t="">
          <V3Button t="Aplicar" tipo="primary" onClick={apply} />
          <V3Button t="Ahora no" onClick={() => setSuggestion(null)} />
        </V3Row>
      </V3Card>
    );
  return (
    <V3Card h={`${agent.name} puede proponer una mejora`}>
      <V3Explain>
        {`${downCount} ${downCount === 1 ? "ejecución tiene" : "ejecuciones tienen"} un «no». Con tus notas puedo proponerte instrucciones mejores; nada cambia hasta que digas «Aplicar».`}
      </V3Explain>
      <V3Row t="">
        <V3Button
          t={proposing ? "Pensando…" : "Proponer una mejora"}
          disabled={proposing}
          onClick={propose}
        />
      </V3Row>
    </V3Card>
  );
}
