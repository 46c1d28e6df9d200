// The full editor of one agent's spec: palette, canvas, side panel, YAML and the test of the
// saved spec. It is its own chunk (React Flow and js-yaml load only with it).
import "@xyflow/react/dist/style.css";
import "./graphFocus.css";
import type { Connection } from "@xyflow/react";
import { useCallback, useMemo, useRef, useState, type ReactNode } from "react";
import { createSpecApi, type AgentRecord, type AgentRunResult, type SpecApi } from "./api";
import { useSpecCatalogues } from "./catalogues";
import { ConnectDialog } from "./ConnectDialog";
import {
  addSource,
  addStep,
  connectSteps,
  disconnectInput,
  removeSource,
  removeStep,
  setSourceConfig,
} from "./edit";
import {
  isSourceNodeId,
  SOURCE_PREFIX,
  specToFlow,
  type SpecFlowEdge,
  type SpecFlowNode,
} from "./flow";
import { issueLine } from "./kinds";
import type { ValidationTimers } from "./liveValidation";
import { NodePalette } from "./NodePalette";
import { PolicyEditor } from "./PolicyEditor";
import { SourceEditor } from "./SourceEditor";
import { SpecCanvas, type CanvasGraph } from "./SpecCanvas";
import { triggerType, type AgentSpec, type SpecIssue, type SpecStep } from "./spec";
import { StepEditor } from "./StepEditor";
import { useDarkPage } from "./useDarkPage";
import { SAVED_TEXT, useSpecEditor } from "./useSpecEditor";

export interface SpecGraphEditorProps {
  agent: AgentRecord;
  /** The new agent record after a save. */
  onSaved?(record: AgentRecord): void;
  api?: SpecApi;
  timers?: ValidationTimers;
  /** Under an "llm." step's fields: the prompt suggestions of the agent's runs. */
  renderPromptSlot?(step: SpecStep, spec: AgentSpec): ReactNode;
  /** Under the test run's output: the run's step trace. */
  renderRunTrace?(run: AgentRunResult): ReactNode;
}

const HINT = "Arrastra de la paleta, conecta salidas con entradas, edita el paso a la derecha.";
const YAML_HELP =
  "El YAML y el grafo son la misma cosa: lo que cambies aquí se ve arriba y al revés.";
const defaultApi = createSpecApi();

/** Re-created whenever the agent record changes (`updated_at`), so a saved version starts anew. */
export function SpecGraphEditor(props: SpecGraphEditorProps) {
  // The saved note outlives the re-creation that the save itself causes.
  const [savedAt, setSavedAt] = useState<string | null>(null);
  return (
    <Editor
      key={props.agent.updated_at}
      {...props}
      justSaved={savedAt === props.agent.updated_at}
      onSaved={(record) => {
        setSavedAt(record.updated_at);
        props.onSaved?.(record);
      }}
    />
  );
}

interface Pending {
  from: string;
  to: string;
}

const canConnect = (c: Connection | SpecFlowEdge) =>
  c.source !== c.target && !isSourceNodeId(c.source) && !isSourceNodeId(c.target);

const issueCounts = (issues: readonly SpecIssue[]) => {
  const counts: Record<string, number> = {};
  for (const issue of issues) if (issue.node) counts[issue.node] = (counts[issue.node] ?? 0) + 1;
  return counts;
};

function Editor({
  agent,
  onSaved,
  api = defaultApi,
  timers,
  renderPromptSlot,
  renderRunTrace,
  justSaved,
}: SpecGraphEditorProps & { justSaved: boolean }) {
  const catalogues = useSpecCatalogues(api);
  const { nodeTypes, sourceTypes } = catalogues;
  const editor = useSpecEditor({ agent, api, timers, onSaved: (r) => onSaved?.(r) });
  const { spec, issues, warnings } = editor;
  const dark = useDarkPage();
  const [selected, setSelected] = useState<string | null>(null);
  const [pending, setPending] = useState<Pending | null>(null);
  const [yamlShown, setYamlShown] = useState(false);
  const [testInput, setTestInput] = useState("");

  const flow = useMemo(
    () => specToFlow(spec, nodeTypes, issueCounts(issues)),
    [spec, nodeTypes, issues],
  );
  const graph = useRef<CanvasGraph>({ nodes: [], edges: [] });

  const stepOf = (id: string | null) => spec.graph.find((step) => step.id === id);
  const selectedStep = selected && !isSourceNodeId(selected) ? stepOf(selected) : undefined;
  const selectedSource =
    selected && isSourceNodeId(selected)
      ? spec.sources?.find((source) => source.id === selected.slice(SOURCE_PREFIX.length))
      : undefined;

  function onDelete({ nodes: gone, edges: cut }: { nodes: SpecFlowNode[]; edges: SpecFlowEdge[] }) {
    let next = spec;
    if (gone.length > 0) {
      // The edges React Flow removes with a node would undo the rewiring of removeStep.
      for (const node of gone)
        next = isSourceNodeId(node.id)
          ? removeSource(next, node.id.slice(SOURCE_PREFIX.length))
          : removeStep(next, node.id);
      if (gone.some((node) => node.id === selected)) setSelected(null);
    } else {
      for (const edge of cut)
        if (edge.data && !edge.data.derived)
          next = disconnectInput(next, edge.target, edge.data.input);
    }
    if (next !== spec) editor.edit(next);
  }

  // The canvas keeps one handler, so typing in the panels beside it does not draw it again.
  const deleting = useRef(onDelete);
  deleting.current = onDelete;
  const onCanvasDelete = useCallback(
    (removed: { nodes: SpecFlowNode[]; edges: SpecFlowEdge[] }) => deleting.current(removed),
    [],
  );

  const onConnect = useCallback((connection: Connection) => {
    if (canConnect(connection)) setPending({ from: connection.source, to: connection.target });
  }, []);

  function added(result: { spec: AgentSpec; id: string }, nodeId: string) {
    editor.edit(result.spec);
    setPending(null);
    setSelected(nodeId);
  }

  const fromStep = pending ? stepOf(pending.from) : undefined;
  const toStep = pending ? stepOf(pending.to) : undefined;
  const fileTrigger = triggerType(spec) === "source_event";
  const statusLine =
    issues.length > 0
      ? `${issues.length} problema(s): corrígelos para guardar.`
      : catalogues.loading
        ? "Cargando tipos de paso…"
        : HINT;
  const message = editor.message || (justSaved ? SAVED_TEXT : "");

  return (
    <div className="flex flex-col gap-3" data-agent-editor={agent.id}>
      <div className="flex gap-3" style={{ minHeight: 480 }}>
        <div className="w-48 shrink-0 overflow-y-auto">
          <NodePalette
            nodeTypes={nodeTypes}
            sourceTypes={sourceTypes}
            onAddStep={(name) => {
              const result = addStep(spec, name, nodeTypes);
              added(result, result.id);
            }}
            onAddSource={(name) => {
              const result = addSource(spec, name, sourceTypes);
              added(result, `${SOURCE_PREFIX}${result.id}`);
            }}
          />
        </div>
        <div
          className="min-w-0 flex-1 rounded border"
          style={{ height: 480 }}
          aria-label="Lienzo del agente"
          role="region"
        >
          <SpecCanvas
            flow={flow}
            selected={selected}
            dark={dark}
            graph={graph}
            onSelect={setSelected}
            onDelete={onCanvasDelete}
            onConnect={onConnect}
            canConnect={canConnect}
          />
        </div>
        <aside className="w-80 shrink-0 space-y-4 overflow-y-auto" aria-label="Panel del paso">
          {pending && fromStep && toStep ? (
            <ConnectDialog
              spec={spec}
              from={fromStep}
              to={toStep}
              nodeTypes={nodeTypes}
              onConnect={(field, input) => {
                editor.edit(connectSteps(spec, fromStep.id, field, toStep.id, input));
                setPending(null);
              }}
              onCancel={() => setPending(null)}
            />
          ) : selectedStep ? (
            <StepEditor
              key={selectedStep.id}
              spec={spec}
              step={selectedStep}
              type={nodeTypes.find((t) => t.name === selectedStep.node)}
              onChange={editor.edit}
              onRemove={() => {
                editor.edit(removeStep(spec, selectedStep.id));
                setSelected(null);
              }}
              promptSlot={renderPromptSlot?.(selectedStep, spec)}
            />
          ) : selectedSource ? (
            <SourceEditor
              key={selectedSource.id}
              spec={spec}
              source={selectedSource}
              onConfig={(config) => editor.edit(setSourceConfig(spec, selectedSource.id, config))}
              onRemove={() => {
                editor.edit(removeSource(spec, selectedSource.id));
                setSelected(null);
              }}
            />
          ) : (
            <>
              <p className="text-sm">
                Elige un paso o una fuente en el grafo para editarlo. Mientras, la política del
                agente:
              </p>
              <PolicyEditor spec={spec} onChange={editor.edit} />
            </>
          )}
          {issues.length > 0 && (
            <ul aria-label="Problemas" className="space-y-1 text-xs text-vel-danger">
              {issues.map((issue, index) => (
                <li key={index}>
                  <button
                    type="button"
                    className="text-left"
                    onClick={() => issue.node && setSelected(issue.node)}
                  >
                    {issueLine(issue)}
                  </button>
                </li>
              ))}
            </ul>
          )}
          {warnings.length > 0 && (
            <ul aria-label="Avisos" className="space-y-1 text-xs text-vel-warning">
              {warnings.map((warning, index) => (
                <li key={index}>{issueLine(warning)}</li>
              ))}
            </ul>
          )}
        </aside>
      </div>
      <p className="text-sm opacity-80">{statusLine}</p>
      <p role="status" className="text-sm">
        {message}
      </p>
      <div className="flex flex-wrap items-center gap-2">
        <button
          type="button"
          disabled={editor.saving || issues.length > 0}
          onClick={() => void editor.save(graph.current.nodes, graph.current.edges)}
          className="rounded border px-3 py-1 text-sm disabled:opacity-50"
        >
          Guardar (versión nueva)
        </button>
        <button
          type="button"
          onClick={() => setYamlShown((shown) => !shown)}
          className="rounded px-3 py-1 text-sm"
        >
          {`YAML ${yamlShown ? "(ocultar)" : "(ver)"}`}
        </button>
      </div>
      {yamlShown && (
        <div>
          <label htmlFor={`yaml-${agent.id}`} className="sr-only">
            YAML del agente
          </label>
          <textarea
            id={`yaml-${agent.id}`}
            aria-label="YAML del agente"
            rows={18}
            spellCheck={false}
            value={editor.yamlText}
            onChange={(e) => editor.editYaml(e.target.value)}
            className="w-full rounded border px-2 py-1 font-mono text-xs bg-transparent"
          />
          {editor.yamlError && (
            <p role="alert" className="text-xs text-vel-danger">
              {editor.yamlError}
            </p>
          )}
          <p className="text-xs opacity-70">{YAML_HELP}</p>
        </div>
      )}
      <section aria-label="Prueba del agente" className="space-y-2">
        <div className="flex gap-2">
          <input
            aria-label="Entrada de la prueba"
            value={testInput}
            onChange={(e) => setTestInput(e.target.value)}
            placeholder={
              fileTrigger
                ? "Archivo de Mi Nube para la prueba (carpeta/archivo.pdf)"
                : "Texto de entrada (opcional)"
            }
            className="flex-1 rounded border px-2 py-1 text-sm bg-transparent"
          />
          <button
            type="button"
            disabled={editor.testing || (fileTrigger && testInput.trim() === "")}
            onClick={() => void editor.test(testInput)}
            className="rounded border px-3 py-1 text-sm disabled:opacity-50"
          >
            Probar el spec guardado
          </button>
        </div>
        <p className="text-xs opacity-70">
          La prueba corre lo GUARDADO: guarda antes si cambiaste algo.
        </p>
        {editor.run && (
          <div aria-label="Resultado de la prueba">
            <p className="text-sm font-medium">{editor.run.status}</p>
            <pre className="whitespace-pre-wrap text-xs">{editor.run.output}</pre>
            {renderRunTrace?.(editor.run)}
          </div>
        )}
      </section>
    </div>
  );
}

export default SpecGraphEditor;
