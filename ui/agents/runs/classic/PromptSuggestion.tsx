// The prompt suggestion box under a selected "llm." step of the graph editor: the box proposes a
// prompt learnt from the runs rated down, shown as a diff, and nothing changes until "Aplicar".
import { useState } from "react";
import { useBusyAction } from "../../../shell/kit";
import type { AgentRecord } from "../../api";
import type { AgentSpec, SpecStep } from "../../spec";
import { lineDiff } from "../lineDiff";
import type { PromptSuggestion as Suggestion } from "../records";
import { examplesUsedText } from "../rules";
import type { RunsApi } from "../runsApi";
import { applySuggestion, currentPrompt, STEP_GONE_TEXT } from "../suggestion";
import { DiffView } from "./DiffView";

export const APPLIED_TEXT = "Prompt aplicado y guardado como versión nueva.";

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

export interface PromptSuggestionProps {
  agentId: string;
  step: SpecStep;
  /** The spec as the canvas holds it now. */
  spec: AgentSpec;
  api: RunsApi;
  /**
   * After the new version was saved, with the text to show: the editor starts anew with the new
   * record, so a page that re-creates it shows the text where it outlives the editor.
   */
  onSaved?(record: AgentRecord, said: string): void;
}

export function PromptSuggestion({ agentId, step, spec, api, onSaved }: PromptSuggestionProps) {
  const [suggestion, setSuggestion] = useState<Suggestion | null>(null);
  // One line tells both what worked and what failed: the helper only holds the buttons.
  const action = useBusyAction();
  const { busy } = action;
  const [said, setSaid] = useState("");

  const ask = () =>
    void action.run(async () => {
      setSaid("");
      try {
        setSuggestion(await api.suggestPrompt(agentId, step.id));
      } catch (error) {
        setSaid(message(error));
      }
    });
  const apply = () => {
    if (!suggestion) return;
    const next = applySuggestion(spec, step.id, suggestion.field, suggestion.new_prompt);
    if (!next) return setSaid(STEP_GONE_TEXT);
    void action.run(async () => {
      let record: AgentRecord;
      try {
        record = await api.saveSpec(agentId, next);
      } catch (error) {
        setSaid(message(error));
        return;
      }
      setSuggestion(null);
      setSaid(APPLIED_TEXT);
      onSaved?.(record, APPLIED_TEXT);
    });
  };

  return (
    <section aria-label="Mejorar el prompt" className="space-y-2 rounded border p-2">
      <p className="text-sm font-medium">Mejorar el prompt</p>
      <p className="text-xs opacity-70">
        Con las ejecuciones que valoraste con pulgar abajo y tus notas. No cambia nada hasta que
        apliques.
      </p>
      <button type="button" className="rounded border px-2 text-sm" onClick={ask} disabled={busy}>
        Sugerir mejora
      </button>
      {suggestion && (
        <div className="space-y-1">
          <p className="text-sm">
            <span className="font-medium">Por qué:</span> {suggestion.rationale}
          </p>
          <p className="text-xs font-medium">Diff del {suggestion.field}</p>
          <DiffView
            label={`Diff del ${suggestion.field}`}
            diff={lineDiff(currentPrompt(spec, step.id, suggestion.field), suggestion.new_prompt)}
          />
          <p className="text-xs">{examplesUsedText(suggestion.examples_used)}</p>
          <div className="flex gap-2">
            <button
              type="button"
              className="rounded border px-2 text-sm"
              onClick={apply}
              disabled={busy}
            >
              Aplicar
            </button>
            <button
              type="button"
              className="rounded border px-2 text-sm"
              onClick={() => setSuggestion(null)}
            >
              Descartar
            </button>
          </div>
        </div>
      )}
      {said && <p className="text-xs">{said}</p>}
    </section>
  );
}
