// The editor's working state: the spec, its YAML text, the live validation's issues, saving and
// the test run of the saved spec. Every graph edit goes through `edit`, so the YAML is dumped
// again and validation is asked for; a valid YAML text replaces the spec without being rewritten.
import { useEffect, useMemo, useRef, useState } from "react";
import { useBusyAction } from "../shell/kit";
import { AgentsApiError, type AgentRecord, type AgentRunResult, type SpecApi } from "./api";
import { flowToSpec, type SpecFlowEdge, type SpecFlowNode } from "./flow";
import { issueLine } from "./kinds";
import { createLiveValidator, type ValidationTimers } from "./liveValidation";
import { emptySpec, triggerType, type AgentSpec, type JsonObject, type SpecIssue } from "./spec";
import { dumpSpecYaml, parseSpecYaml } from "./yaml";

export const SAVED_TEXT = "Guardado: versión nueva del agente.";

export interface SpecEditorOptions {
  agent: AgentRecord;
  api: SpecApi;
  timers?: ValidationTimers;
  onSaved(record: AgentRecord): void;
}

const asIssues = (error: AgentsApiError, severity: SpecIssue["severity"]): SpecIssue[] =>
  error.issues.map((issue) => ({ ...issue, severity }));

export function useSpecEditor({ agent, api, timers, onSaved }: SpecEditorOptions) {
  const [spec, setSpec] = useState<AgentSpec>(() => agent.spec ?? emptySpec(agent.name));
  const [yamlText, setYamlText] = useState(() => dumpSpecYaml(spec));
  const [yamlError, setYamlError] = useState("");
  const [issues, setIssues] = useState<SpecIssue[]>([]);
  const [warnings, setWarnings] = useState<SpecIssue[]>([]);
  const [message, setMessage] = useState("");
  // What a save or a test came to goes to `message` and `run`: the helpers only hold the buttons.
  const saving = useBusyAction();
  const testing = useBusyAction();
  const [run, setRun] = useState<AgentRunResult | null>(null);

  const validator = useMemo(
    () =>
      createLiveValidator({
        validate: api.validate,
        timers,
        onOutcome(outcome) {
          if (outcome.type === "clean") {
            setIssues([]);
            setWarnings(outcome.warnings);
          } else if (outcome.type === "issues") {
            setIssues(outcome.issues);
          } else {
            setMessage(outcome.message);
          }
        },
      }),
    [api, timers],
  );
  useEffect(() => () => validator.stop(), [validator]);

  const latest = useRef(spec);
  latest.current = spec;

  function changed(next: AgentSpec) {
    setSpec(next);
    latest.current = next;
    validator.edited(next);
  }

  return {
    spec,
    issues,
    warnings,
    message,
    saving: saving.busy,
    testing: testing.busy,
    run,
    yamlText,
    yamlError,
    /** A graph edit: the YAML follows. */
    edit(next: AgentSpec) {
      changed(next);
      setYamlText(dumpSpecYaml(next));
      setYamlError("");
    },
    /** A YAML edit: a valid text replaces the spec, an invalid one leaves it as it was. */
    editYaml(text: string) {
      setYamlText(text);
      const parsed = parseSpecYaml(text);
      if (parsed.type === "error") {
        setYamlError(parsed.error);
        return;
      }
      setYamlError("");
      changed(parsed.spec);
    },
    async save(nodes: readonly SpecFlowNode[], edges: readonly SpecFlowEdge[]) {
      await saving.run(async () => {
        setMessage("");
        try {
          const record = await api.save(agent.id, flowToSpec(latest.current, nodes, edges));
          setMessage(SAVED_TEXT);
          onSaved(record);
        } catch (error) {
          if (error instanceof AgentsApiError) {
            if (error.status === 422 && error.issues.length > 0)
              setIssues(asIssues(error, "error"));
            const said = error.issues.map((issue) => issueLine(issue)).join("; ");
            setMessage(said ? `${error.message}: ${said}` : error.message);
          } else setMessage(error instanceof Error ? error.message : String(error));
        }
      });
    },
    async test(input: string) {
      const body: JsonObject =
        triggerType(spec) === "source_event"
          ? { input_text: "", inputs: { archivo: { rel_path: input.trim() } } }
          : { input_text: input };
      await testing.run(async () => {
        setRun(null);
        try {
          setRun(await api.run(agent.id, body));
        } catch (error) {
          setRun({
            status: "error",
            output: error instanceof Error ? error.message : String(error),
            raw: {},
          });
        }
      });
    },
  };
}
