// The wizard's first stage in its three modes: a description in words, a template with its
// data, or a short form built by hand.
import { useEffect, useRef, useState } from "react";
import { useBoxQuery } from "../../shell/kit";
import { V3Button, V3Chips, V3Segmented } from "../../shell/v3kit";
import type { AgentsKit } from "./AgentsPage";
import {
  buildManualSpec,
  CHANNELS,
  CRON_PRESETS,
  MANUAL_DEFAULTS,
  type Channel,
  type ManualForm,
  type StartMode,
} from "./manualSpec";
import type { AgentTemplate } from "./v3AgentsApi";
import type { AgentSpec } from "../spec";
import { MIN_DESCRIPTION } from "./wizard";

export const EXAMPLES = [
  "Cada viernes súmame lo que gasté y dime cómo me fue",
  "Cuando llegue una factura, guárdala y anótala",
  "Un día antes de que venza un recibo, recuérdamelo",
];

const DELIVER_TO = [
  ["telegram", "Telegram"],
  ["voice", "Voz"],
  ["notification", "La Isla"],
  ["hilo", "Chat"],
] as const;

const MODES = [
  ["describir", "Describirlo"],
  ["plantillas", "Plantillas"],
  ["mano", "A mano"],
] as const;
type Mode = (typeof MODES)[number][0];

const START_MODES = [
  ["manual", "Manual"],
  ["cron", "Programado"],
  ["interval", "Continuo"],
  ["file", "Llega un archivo"],
] as const;

const mentionsMqtt = (value: string) => /mqtt/i.test(value);

export interface DescribeValue {
  texto: string;
  tabla: string;
  entregar: string;
}

export interface WizardDescribeProps {
  kit: AgentsKit;
  value: DescribeValue;
  onChange(value: DescribeValue): void;
  onPropose(): void;
  /** Creates the trial agent from a template; rejects with the toast already given. */
  onTemplate(template: string, params: Record<string, string>): Promise<void>;
  onManual(spec: AgentSpec): void;
}

export function WizardDescribe(props: WizardDescribeProps) {
  const [mode, setMode] = useState<Mode>("describir");
  return (
    <div className="ag3-wiz-body">
      <V3Segmented<Mode> valor={mode} opciones={MODES} onChange={setMode} />
      {mode === "describir" && <Describe {...props} />}
      {mode === "plantillas" && <Templates {...props} />}
      {mode === "mano" && <ByHand {...props} />}
    </div>
  );
}

function Describe({ kit, value, onChange, onPropose }: WizardDescribeProps) {
  // A few of the tables the agents keep, as examples; none when the box cannot say.
  const tables =
    useBoxQuery({
      key: ["agents", "tables"],
      source: kit.api,
      read: () => kit.api.tables(),
    })
      .data?.slice(0, 3)
      .map((t) => t.name) ?? [];
  const set = (change: Partial<DescribeValue>) => onChange({ ...value, ...change });
  return (
    <>
      <h2 className="fd">¿Qué quieres que haga por ti?</h2>
      <p className="ag3-note">
        Cuéntamelo como se lo dirías a alguien. Yo armo los pasos y te los enseño antes de hacer
        nada.
      </p>
      <textarea
        className="cf-input ag3-textarea"
        aria-label="Qué quieres que haga"
        placeholder="Ej. Cada viernes súmame lo que gasté y dime cómo me fue"
        value={value.texto}
        onChange={(e) => set({ texto: e.target.value })}
      />
      <div className="ag3-chips" role="group" aria-label="Ejemplos">
        {EXAMPLES.map((example) => (
          <button
            key={example}
            type="button"
            className="rt-chip"
            onClick={() => set({ texto: example })}
          >
            {example}
          </button>
        ))}
      </div>
      <div className="ag3-row" role="group" aria-label="Usar tabla">
        <span className="ag3-note">Usar tabla</span>
        {["", ...tables].map((name) => (
          <button
            key={name || "ninguna"}
            type="button"
            className={value.tabla === name ? "rt-chip sel" : "rt-chip"}
            aria-pressed={value.tabla === name}
            onClick={() => set({ tabla: name })}
          >
            {name || "Ninguna"}
          </button>
        ))}
      </div>
      <div className="ag3-row" role="group" aria-label="Entregar en">
        <span className="ag3-note">Entregar en</span>
        {DELIVER_TO.map(([channel, label]) => (
          <button
            key={channel}
            type="button"
            className={value.entregar === channel ? "rt-chip sel" : "rt-chip"}
            aria-pressed={value.entregar === channel}
            onClick={() => set({ entregar: value.entregar === channel ? "" : channel })}
          >
            {label}
          </button>
        ))}
      </div>
      <div className="ag3-row">
        <V3Button
          t="Armar el agente"
          tipo="primary"
          disabled={value.texto.trim().length < MIN_DESCRIPTION}
          onClick={onPropose}
        />
      </div>
    </>
  );
}

const NO_TEMPLATES: AgentTemplate[] = [];

function Templates({ kit, onTemplate }: WizardDescribeProps) {
  const [chosen, setChosen] = useState<AgentTemplate | null>(null);
  const [params, setParams] = useState<Record<string, string>>({});
  const [busy, setBusy] = useState(false);
  const read = useBoxQuery({
    key: ["agents", "templates"],
    source: kit.api,
    read: async () =>
      (await kit.api.templates()).filter((t) => !mentionsMqtt(t.id) && !mentionsMqtt(t.name)),
  });
  const templates = read.data ?? (read.isError ? NO_TEMPLATES : null);
  const tell = useRef(kit.avisa);
  tell.current = kit.avisa;
  useEffect(() => {
    if (read.error) tell.current("No pude usar esa plantilla", { cls: "mal" });
  }, [read.error]);
  const choose = (template: AgentTemplate) => {
    setChosen(template);
    setParams(Object.fromEntries(template.params.map((p) => [p.name, p.default])));
  };
  if (templates === null) return <p className="ag3-note">Cargando las plantillas…</p>;
  if (!chosen)
    return (
      <>
        <p className="ag3-note">Elige una y ajusta sus datos antes de armarla.</p>
        <div className="ag3-cards">
          {templates.map((template) => (
            <button
              key={template.id}
              type="button"
              className="ag3-card ag3-pick"
              onClick={() => choose(template)}
            >
              <span className="ag3-card-name">{template.name}</span>
              <span className="ag3-card-desc">{template.description}</span>
            </button>
          ))}
        </div>
      </>
    );
  return (
    <>
      <h2 className="fd">{chosen.name}</h2>
      <p className="ag3-note">{chosen.description}</p>
      {chosen.params.map((param) => {
        const choices = param.choices.filter((c) => !mentionsMqtt(c));
        return (
          <div key={param.name} className="ag3-row" role="group" aria-label={param.label}>
            <span className="ag3-note">{param.label}</span>
            {param.choices.length > 0 ? (
              choices.map((choice) => (
                <button
                  key={choice}
                  type="button"
                  className={params[param.name] === choice ? "rt-chip sel" : "rt-chip"}
                  aria-pressed={params[param.name] === choice}
                  onClick={() => setParams((now) => ({ ...now, [param.name]: choice }))}
                >
                  {choice}
                </button>
              ))
            ) : (
              <input
                className="cf-input"
                aria-label={param.label}
                value={params[param.name] ?? ""}
                onChange={(e) => setParams((now) => ({ ...now, [param.name]: e.target.value }))}
              />
            )}
          </div>
        );
      })}
      <div className="ag3-row">
        <V3Button t="Otra" tipo="text" onClick={() => setChosen(null)} />
        <V3Button
          t="Ver la receta"
          tipo="primary"
          disabled={busy}
          onClick={() => {
            setBusy(true);
            onTemplate(chosen.id, params).then(
              () => undefined,
              () => setBusy(false),
            );
          }}
        />
      </div>
    </>
  );
}

function ByHand({ kit, onManual }: WizardDescribeProps) {
  const [form, setForm] = useState<ManualForm>(MANUAL_DEFAULTS);
  const set = (change: Partial<ManualForm>) => setForm((now) => ({ ...now, ...change }));
  const tools = Object.entries(kit.catalog.tools).map(
    ([name, info]) => [name, info.label || name.replace(/_/g, " ")] as const,
  );
  const build = () => {
    const built = buildManualSpec(form);
    if ("error" in built) kit.avisa(built.error, { cls: "mal" });
    else onManual(built.spec);
  };
  return (
    <>
      <div className="cf-row stack">
        <div className="cf-row-t">Cuándo corre</div>
        <V3Segmented<StartMode>
          valor={form.modo}
          opciones={START_MODES}
          onChange={(modo) => set({ modo })}
        />
        {form.modo === "manual" && (
          <p className="ag3-note">Solo cuando tú lo ejecutes o me lo pidas.</p>
        )}
        {form.modo === "cron" && (
          <V3Segmented
            valor={form.cron}
            opciones={CRON_PRESETS}
            onChange={(cron) => set({ cron })}
          />
        )}
        {form.modo === "interval" && <p className="ag3-note">Cada 30 minutos</p>}
        {form.modo === "file" && (
          <input
            className="cf-input"
            aria-label="Carpeta"
            placeholder="Carpeta de Mi Nube, ej. Documentos/Facturas"
            value={form.carpeta}
            onChange={(e) => set({ carpeta: e.target.value })}
          />
        )}
      </div>
      <div className="cf-row stack">
        <div className="cf-row-t">Qué hace</div>
        <textarea
          className="cf-input ag3-textarea"
          aria-label="Qué hace"
          placeholder="Las instrucciones del paso que piensa"
          value={form.instrucciones}
          onChange={(e) => set({ instrucciones: e.target.value })}
        />
      </div>
      <div className="cf-row">
        <div className="cf-row-t">Cerebro</div>
        <span className="ag3-note">El modelo de tu caja</span>
      </div>
      {tools.length > 0 && (
        <div className="cf-row stack">
          <div className="cf-row-t">Herramientas</div>
          <V3Chips
            sel={form.tools}
            opciones={tools}
            onToggle={(name) =>
              set({
                tools: form.tools.includes(name)
                  ? form.tools.filter((t) => t !== name)
                  : [...form.tools, name],
              })
            }
          />
        </div>
      )}
      <div className="cf-row stack">
        <div className="cf-row-t">Dónde entrega</div>
        <V3Chips<Channel>
          sel={form.canales}
          opciones={CHANNELS}
          onToggle={(channel) =>
            set({
              canales: form.canales.includes(channel)
                ? form.canales.filter((c) => c !== channel)
                : [...form.canales, channel],
            })
          }
        />
      </div>
      <div className="ag3-row">
        <V3Button t="Ver la receta" tipo="primary" onClick={build} />
      </div>
    </>
  );
}
