// The new-agent wizard: describe it, review the recipe the box proposed (answering its question),
// test it dry against the owner's real data, then name and activate it. Until then the agent is a
// paused trial agent, which cancelling deletes along with whatever a template made beside it.
import { X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { V3Button, V3Card, V3Explain, V3Segmented } from "../../shell/v3kit";
import type { AgentRun } from "../runs/records";
import type { AgentSpec } from "../spec";
import type { AgentsKit } from "./AgentsPage";
import { buildRecipe, cutTo, recipeSentence, recipeTouches, type RecipeTouches } from "./recipe";
import { RecipeView } from "./RecipeView";
import { weekdayAndTime } from "./texts";
import { outcomesByStep } from "./ViewHistory";
import { detalleOr, type Proposal, type V3Agent } from "./v3AgentsApi";
import { WizardDescribe, type DescribeValue } from "./WizardDescribe";
import {
  activationLine,
  answerLine,
  changeLine,
  deliveryPreview,
  proposeDescription,
  requiredFileInput,
  shownStage,
  STAGES,
  testFailureText,
  THINKING_LINES,
  THINKING_TICK_MS,
  thinkingShown,
  type WizardStage,
} from "./wizard";

export interface NewAgentWizardProps {
  kit: AgentsKit;
  /** A description to start from. */
  texto?: string;
  onClose(): void;
  /** The agent was activated or saved: its view opens. */
  onCreated(agent: V3Agent): void;
}

type TestState = { type: "running" } | { type: "done"; run: AgentRun; at: Date } | null;

export function NewAgentWizard({ kit, texto = "", onClose, onCreated }: NewAgentWizardProps) {
  const { api, agente, avisa } = kit;
  const [stage, setStage] = useState<WizardStage>("describe");
  const [describe, setDescribe] = useState<DescribeValue>({ texto, tabla: "", entregar: "" });
  const [followUps, setFollowUps] = useState<string[]>([]);
  const [proposal, setProposal] = useState<Proposal | null>(null);
  const [trial, setTrial] = useState<V3Agent | null>(null);
  const [created, setCreated] = useState<string[]>([]);
  const [fromTemplate, setFromTemplate] = useState(false);
  const [name, setName] = useState("");
  const [file, setFile] = useState("");
  const [change, setChange] = useState("");
  const [said, setSaid] = useState("");
  const [test, setTest] = useState<TestState>(null);
  const [enabled, setEnabled] = useState<"on" | "off">("on");
  const [busy, setBusy] = useState(false);
  const [ticks, setTicks] = useState(1);
  // The trial as the latest call left it, for the calls that follow in the same turn.
  const trialRef = useRef<V3Agent | null>(null);
  trialRef.current = trial;

  useEffect(() => {
    if (stage !== "thinking") return undefined;
    const startedAt = Date.now();
    setTicks(1);
    const timer = window.setInterval(
      () => setTicks(thinkingShown(Date.now() - startedAt)),
      THINKING_TICK_MS,
    );
    return () => window.clearInterval(timer);
  }, [stage]);

  const spec = proposal?.spec ?? null;
  const recipe = spec ? buildRecipe(spec, kit.catalog.tipos, kit.catalog.tools, agente) : [];
  const fileInput = spec ? requiredFileInput(spec) : null;
  const question = proposal?.question ?? null;
  const issues = proposal?.issues ?? [];

  const propose = async (lines: string[]) => {
    setFollowUps(lines);
    setStage("thinking");
    try {
      const answer = await api.propose(proposeDescription(describe.texto.trim(), lines), {
        tabla: describe.tabla,
        entregar_en: describe.entregar,
      });
      const withText: AgentSpec = {
        ...answer.spec,
        metadata: { ...answer.spec.metadata, description: cutTo(describe.texto, 500) },
      };
      setProposal({ ...answer, spec: withText });
      setName(answer.name);
      setTest(null);
      const current = trialRef.current;
      if (current)
        await api
          .update(current.id, { spec: withText })
          .then(setTrial, (error: unknown) =>
            avisa(detalleOr(error, "No pude aplicar el cambio"), { cls: "mal" }),
          );
      setStage("review");
    } catch (error) {
      const status = (error as { status?: unknown } | null)?.status;
      avisa(
        status === 502
          ? `${agente} no pudo armarlo esta vez. Dilo de otra forma o intenta de nuevo.`
          : detalleOr(error, "No pude armar el agente"),
        { cls: "mal" },
      );
      setStage(trialRef.current || proposal ? "review" : "describe");
    }
  };

  const useTemplate = async (template: string, params: Record<string, string>) => {
    try {
      const made = await api.fromTemplate(template, params);
      setTrial(made.agent);
      setCreated(made.created);
      setFromTemplate(true);
      setProposal({
        spec: made.agent.spec ?? { metadata: {}, graph: [] },
        name: made.agent.name,
        issues: [],
        question: null,
      });
      setName(made.agent.name);
      setStage("review");
    } catch (error) {
      avisa(detalleOr(error, "No pude usar esa plantilla"), { cls: "mal" });
      throw error;
    }
  };

  const ensureTrial = async (): Promise<V3Agent> => {
    if (trialRef.current) return trialRef.current;
    if (!spec) throw new Error("sin receta");
    const made = await api.create({
      name: name.trim() || String(spec.metadata.name ?? "") || "Agente",
      description: String(spec.metadata.description ?? ""),
      spec,
      is_enabled: false,
    });
    setTrial(made);
    trialRef.current = made;
    return made;
  };

  const runDry = async () => {
    if (!spec) return;
    setStage("test");
    setTest({ type: "running" });
    try {
      const agent = await ensureTrial();
      const body: Record<string, unknown> = { input_text: "", dry_run: true };
      if (fileInput && file.trim()) body.inputs = { [fileInput]: { rel_path: file.trim() } };
      const started = await kit.runs.start(agent.id, body);
      const id = started.id || (await kit.runs.runs(agent.id, 1)).runs[0]?.id;
      if (!id) throw new Error("sin ejecución");
      setTest({ type: "done", run: await kit.runs.run(agent.id, id), at: new Date() });
    } catch (error) {
      avisa(detalleOr(error, "No pude probarlo"), { cls: "mal" });
      setTest(null);
      setStage("review");
    }
  };

  const skipTest = async () => {
    setBusy(true);
    try {
      await ensureTrial();
      setStage("activate");
    } catch (error) {
      avisa(detalleOr(error, "No pude guardarlo"), { cls: "mal" });
    } finally {
      setBusy(false);
    }
  };

  const activate = async () => {
    const agent = trialRef.current;
    const finalName = name.trim();
    if (!agent || !spec || finalName === "") return;
    setBusy(true);
    try {
      const on = enabled === "on";
      const saved = await api.update(agent.id, {
        spec: { ...spec, metadata: { ...spec.metadata, name: finalName } },
        name: finalName,
        is_enabled: on,
      });
      avisa(on ? `Activé «${finalName}»` : `Guardé «${finalName}» en pausa`, { cls: "ok" });
      onCreated(saved);
    } catch (error) {
      avisa(detalleOr(error, "No pude activarlo"), { cls: "mal" });
      setBusy(false);
    }
  };

  const cancel = async () => {
    const agent = trialRef.current;
    if (agent) {
      await Promise.all([agent.id, ...created].map((id) => api.remove(id).catch(() => undefined)));
      avisa("Descarté el borrador");
    }
    onClose();
  };

  const answer = (yes: boolean) => {
    if (!question) return;
    void propose([...followUps, answerLine(question, yes)]);
  };
  const askChange = () => {
    if (fromTemplate) return setSaid("Una plantilla se ajusta con sus datos: vuelve a elegirla");
    const text = change.trim();
    if (text === "") return;
    setChange("");
    void propose([...followUps, changeLine(text)]);
  };

  const shown = shownStage(stage);
  const failed = test?.type === "done" && test.run.status === "error";
  const preview = test?.type === "done" && spec && !failed ? deliveryPreview(spec, test.run) : null;
  const canDry = kit.features.includes("dry_run");
  const blocked =
    question !== null || issues.length > 0 || (fileInput !== null && file.trim() === "");

  return (
    <section className="ag3-wiz" aria-label="Nuevo agente">
      <header className="ag3-wiz-head">
        <ol className="ag3-stages" aria-label="Etapas">
          {STAGES.map(([id, label]) => (
            <li
              key={id}
              aria-current={shown === id ? "step" : undefined}
              className={shown === id ? "on" : ""}
            >
              {label}
            </li>
          ))}
        </ol>
        <button
          type="button"
          className="cf-btn text"
          aria-label="Cerrar"
          onClick={() => void cancel()}
        >
          <X size={16} aria-hidden />
        </button>
      </header>

      {stage === "describe" && (
        <WizardDescribe
          kit={kit}
          value={describe}
          onChange={setDescribe}
          onPropose={() => void propose([])}
          onTemplate={useTemplate}
          onManual={(manual) => {
            setProposal({
              spec: manual,
              name: String(manual.metadata.name ?? ""),
              issues: [],
              question: null,
            });
            setName(String(manual.metadata.name ?? ""));
            setStage("review");
          }}
        />
      )}

      {stage === "thinking" && (
        // The describe step's buttons are gone while the box thinks: the keyboard waits here, and
        // goes on from here into the proposal when it replaces this list.
        <ul
          className="ag3-thinking"
          aria-label="Armando el agente"
          tabIndex={-1}
          data-focus-landing
        >
          {THINKING_LINES.slice(0, ticks).map((line, at) => (
            <li key={line} className={at < ticks - 1 ? "hecho" : "ahora"}>
              {line}
            </li>
          ))}
        </ul>
      )}

      {stage === "review" && spec && (
        <div className="ag3-wiz-review">
          <div className="ag3-wiz-main">
            <V3Explain>{`Entendí esto: ${recipeSentence(recipe)}`}</V3Explain>
            {issues.length > 0 && (
              <div className="ag3-banner" role="alert">
                <p>Así no lo puedo activar</p>
                <ul>
                  {issues.map((issue) => (
                    <li key={issue}>{issue}</li>
                  ))}
                </ul>
              </div>
            )}
            <RecipeView
              recipe={recipe}
              agente={agente}
              pregunta={question && { ...question, onAnswer: answer }}
            />
            <div className="ag3-row">
              <input
                className="cf-input"
                aria-label="Cambiar algo"
                placeholder="¿Cambio algo? Ej. «mejor dímelo por voz»"
                value={change}
                onChange={(e) => setChange(e.target.value)}
                onKeyDown={(e) => {
                  if (e.key === "Enter") askChange();
                }}
              />
              <V3Button t="Cambiar" onClick={askChange} />
            </div>
            {said && <p className="ag3-note">{said}</p>}
            {fileInput && (
              <div className="cf-row stack">
                <div className="cf-row-t">Archivo para la prueba</div>
                <input
                  className="cf-input"
                  aria-label="Archivo para la prueba"
                  placeholder="Ruta en Mi Nube, ej. Documentos/factura.pdf"
                  value={file}
                  onChange={(e) => setFile(e.target.value)}
                />
                <p className="ag3-note">
                  Corre cuando llega un archivo; para probarlo, dame uno que ya tengas.
                </p>
              </div>
            )}
            {question && <p className="ag3-note">Contesta la pregunta de la receta para seguir.</p>}
            <div className="ag3-row">
              {canDry ? (
                <V3Button
                  t="Probarlo en seco"
                  tipo="primary"
                  disabled={blocked}
                  onClick={() => void runDry()}
                />
              ) : (
                <>
                  <p className="ag3-note">
                    Tu caja todavía no sabe probar en seco. Actualízala para probarlo sin que mande
                    nada.
                  </p>
                  <V3Button
                    t="Seguir sin probar"
                    tipo="primary"
                    disabled={busy || question !== null || issues.length > 0}
                    onClick={() => void skipTest()}
                  />
                </>
              )}
              <V3Button t="Volver a describirlo" tipo="text" onClick={() => setStage("describe")} />
            </div>
          </div>
          <Touches touches={recipeTouches(recipe)} />
        </div>
      )}

      {stage === "test" && spec && (
        <div className="ag3-wiz-main">
          <V3Explain>Prueba en seco con tus datos reales: no se envía nada.</V3Explain>
          {test?.type !== "done" ? (
            <p className="ag3-note" role="status">
              Probándolo con tus datos…
            </p>
          ) : (
            <>
              <RecipeView
                recipe={recipe}
                agente={agente}
                outcomes={outcomesByStep(test.run)}
                primeraLinea={`Lo corrí ahora, ${weekdayAndTime(test.at)}, con tus datos de hoy`}
              />
              {failed ? (
                <V3Card h="La prueba falló" peligro>
                  <p>{testFailureText(test.run.error)}</p>
                </V3Card>
              ) : (
                preview && (
                  <V3Card h={preview.title}>
                    <p className="ag3-preview">{preview.text}</p>
                    <p className="ag3-note">Nada se envió: es una prueba.</p>
                  </V3Card>
                )
              )}
              <div className="ag3-row">
                {!failed && (
                  <V3Button t="Se ve bien" tipo="primary" onClick={() => setStage("activate")} />
                )}
                <V3Button t="Ajustar la receta" onClick={() => setStage("review")} />
              </div>
            </>
          )}
        </div>
      )}

      {stage === "activate" && spec && (
        <div className="ag3-wiz-main">
          <h2 className="fd">Último paso</h2>
          <label className="cf-row stack">
            <span className="cf-row-t">Nombre</span>
            <input
              className="cf-input"
              maxLength={100}
              value={name}
              onChange={(e) => setName(e.target.value)}
            />
          </label>
          <div className="cf-row">
            <div className="cf-row-t">Cómo empieza</div>
            <V3Segmented<"on" | "off">
              valor={enabled}
              opciones={[
                ["on", "Activo"],
                ["off", "En pausa"],
              ]}
              onChange={setEnabled}
            />
          </div>
          <p className="ag3-note">{activationLine(spec, enabled === "on")}</p>
          <div className="ag3-row">
            <V3Button
              t={enabled === "on" ? "Activar el agente" : "Guardarlo"}
              tipo="primary"
              disabled={busy || name.trim() === ""}
              onClick={() => void activate()}
            />
          </div>
        </div>
      )}
    </section>
  );
}

function Touches({ touches }: { touches: RecipeTouches }) {
  const group = (title: string, items: string[]) =>
    items.length > 0 && (
      <div className="ag3-touch">
        <div className="cf-row-t">{title}</div>
        <ul>
          {items.map((item) => (
            <li key={item}>{item}</li>
          ))}
        </ul>
      </div>
    );
  return (
    <aside className="ag3-touches" aria-label="Qué puede tocar">
      <h3 className="fd">Qué puede tocar</h3>
      {group("Lee", touches.lee)}
      {group("Escribe", touches.escribe)}
      {touches.avisa && (
        <div className="ag3-touch">
          <div className="cf-row-t">A ti</div>
          <p className="ag3-note">Te escribe solo a ti</p>
        </div>
      )}
      {touches.sale.length > 0 ? (
        group("Sale", touches.sale)
      ) : (
        <div className="ag3-touch">
          <div className="cf-row-t">Nada</div>
          <p className="ag3-note">No sale nada de tu casa</p>
        </div>
      )}
    </aside>
  );
}
