// "Configuración": the thinking step's creativity, depth, tools and instructions, an improvement
// learnt from the runs rated "no", stopping the agent and deleting it.
import { useEffect, useState } from "react";
import { V3Button, V3Card, V3Chips, V3Row, V3Switch } from "../../shell/v3kit";
import type { AgentRecord } from "../api";
import type { AgentSpec, JsonObject, SpecStep } from "../spec";
import { V3Kill } from "../runs/v3/V3Controls";
import { V3PromptSuggestion } from "../runs/v3/V3Suggestion";
import type { AgentsKit } from "./AgentsPage";
import type { SpecSaver } from "./useSpecSaver";
import { detalleOr, type V3Agent } from "./v3AgentsApi";

export const DEFAULT_CREATIVITY = 70;

/** The first step that thinks, which these settings change. */
export const thinkingStep = (spec: AgentSpec | null): SpecStep | undefined =>
  spec?.graph.find((s) => s.node === "llm.chat");

/** The creativity shown: the step's temperature (0 to 1) as a percentage. */
export function creativityOf(step: SpecStep): number {
  const t = step.config.temperature;
  return typeof t === "number" && Number.isFinite(t)
    ? Math.round(Math.min(1, Math.max(0, t)) * 100)
    : DEFAULT_CREATIVITY;
}

/** The spec with the first thinking step's config changed. */
export function withThinkingConfig(spec: AgentSpec, change: Partial<JsonObject>): AgentSpec {
  const step = thinkingStep(spec);
  if (!step) return spec;
  return {
    ...spec,
    graph: spec.graph.map((s) =>
      s === step ? { ...s, config: { ...s.config, ...(change as JsonObject) } } : s,
    ),
  };
}

const toolsOf = (step: SpecStep): string[] =>
  Array.isArray(step.config.tools)
    ? step.config.tools.filter((t): t is string => typeof t === "string")
    : [];

const ARROWS = new Set(["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End"]);

export interface ViewSettingsProps {
  kit: AgentsKit;
  agent: V3Agent;
  saver: SpecSaver;
  onSaved(record: AgentRecord): void;
  onStopped(): void;
  onDeleted(): void;
}

export function ViewSettings({
  kit,
  agent,
  saver,
  onSaved,
  onStopped,
  onDeleted,
}: ViewSettingsProps) {
  const step = thinkingStep(saver.spec);
  const [creativity, setCreativity] = useState(step ? creativityOf(step) : DEFAULT_CREATIVITY);
  const prompt = typeof step?.config.system_prompt === "string" ? step.config.system_prompt : "";
  const [draft, setDraft] = useState(prompt);
  useEffect(() => setDraft(prompt), [prompt]);
  const shownCreativity = step ? creativityOf(step) : DEFAULT_CREATIVITY;
  useEffect(() => setCreativity(shownCreativity), [shownCreativity]);

  const saveCreativity = () => {
    if (!step || creativity === creativityOf(step)) return;
    void saver.change(
      (s) => withThinkingConfig(s, { temperature: creativity / 100 }),
      `Creatividad al ${creativity} %`,
    );
  };
  const toolOptions = Object.entries(kit.catalog.tools).map(
    ([name, info]) => [name, info.label || name.replace(/_/g, " ")] as const,
  );
  const remove = () =>
    kit.confirma({
      t: `¿Eliminar «${agent.name}»?`,
      d: "Se van su receta, sus versiones y su historial. Sus tablas y lo que guardó en Mi Nube se quedan.",
      verbo: "Eliminar",
      go: () =>
        kit.api.remove(agent.id).then(
          () => {
            kit.avisa(`Eliminé «${agent.name}»`, { cls: "ok" });
            onDeleted();
          },
          (error: unknown) => kit.avisa(detalleOr(error, "No pude eliminarlo"), { cls: "mal" }),
        ),
    });

  return (
    <>
      {step ? (
        <V3Card h="Cerebro">
          <V3Row t="Cerebro" d="El modelo que piensa por este agente">
            <span className="ag3-note">El de tu caja</span>
          </V3Row>
          <V3Row t="Creatividad" d="Baja para tareas exactas como facturas">
            <input
              type="range"
              min={0}
              max={100}
              aria-label="Creatividad"
              value={creativity}
              onChange={(e) => setCreativity(Number(e.target.value))}
              onPointerUp={saveCreativity}
              onKeyUp={(e) => {
                if (ARROWS.has(e.key)) saveCreativity();
              }}
            />
            <span className="ag3-note">{`${creativity} %`}</span>
          </V3Row>
          <V3Row t="Pensar a fondo" d="Más lento, pero razona antes de actuar">
            <V3Switch
              t="Pensar a fondo"
              on={step.config.think === true}
              onClick={() => {
                const think = step.config.think !== true;
                void saver.change(
                  (s) => withThinkingConfig(s, { think }),
                  think ? "Ahora piensa a fondo" : "Ya no piensa a fondo",
                );
              }}
            />
          </V3Row>
          <V3Row t="Herramientas" d="Lo único que este agente puede usar" />
          <V3Chips
            sel={toolsOf(step)}
            opciones={toolOptions}
            onToggle={(name) => {
              const has = toolsOf(step).includes(name);
              const label = toolOptions.find(([n]) => n === name)?.[1] ?? name;
              void saver.change(
                (s) => {
                  const now = toolsOf(thinkingStep(s) ?? step);
                  return withThinkingConfig(s, {
                    tools: has ? now.filter((t) => t !== name) : [...now, name],
                  });
                },
                has ? `Ya no usa ${label}` : `Ahora puede usar ${label}`,
              );
            }}
          />
          <div className="cf-row stack">
            <div className="cf-row-t">Instrucciones</div>
            <textarea
              className="cf-input ag3-textarea"
              aria-label="Instrucciones"
              value={draft}
              onChange={(e) => setDraft(e.target.value)}
            />
            {draft !== prompt && (
              <div className="ag3-row">
                <V3Button t="Descartar" tipo="text" onClick={() => setDraft(prompt)} />
                <V3Button
                  t="Guardar"
                  tipo="primary"
                  onClick={() =>
                    void saver.change(
                      (s) => withThinkingConfig(s, { system_prompt: draft }),
                      "Guardé las instrucciones",
                    )
                  }
                />
              </div>
            )}
          </div>
        </V3Card>
      ) : (
        <p className="ag3-note">Este agente no tiene un paso que piense: todo lo hace el código.</p>
      )}
      {/* Its headings name whoever proposes: the assistant, not the agent. */}
      <V3PromptSuggestion
        agent={{ ...agent, name: kit.agente }}
        api={kit.runs}
        avisa={kit.avisa}
        onSaved={onSaved}
      />
      <V3Card h="Detener o eliminar" peligro>
        <V3Row t="Detener lo que está haciendo">
          <V3Kill agentId={agent.id} api={kit.runs} avisa={kit.avisa} onStopped={onStopped} />
        </V3Row>
        <V3Row t="Eliminar este agente" d="Sus tablas se quedan">
          <V3Button t="Eliminar este agente" tipo="danger" onClick={remove} />
        </V3Row>
      </V3Card>
    </>
  );
}
