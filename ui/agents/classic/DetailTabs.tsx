// The detail's own tabs: "Resumen" with the counters, the run box and the trigger settings, and
// "Configuración" with the model, the tools, the instructions and the record's dates.
import { useEffect, useRef, useState } from "react";
import { MetricsTable, UsageToday } from "../runs/classic/Overview";
import type { RunsApi } from "../runs/runsApi";
import { traceDuration } from "../runs/trace";
import { triggerName } from "./choices";
import type { ClassicAgentsApi } from "./classicApi";
import { useAgentTools } from "./reads";
import type { ClassicAgent } from "./records";
import { eventConfigRows, shortId, sourceLabel } from "./rules";
import { playSilentSound } from "./silentSound";
import { SUCCESS_STATUSES } from "./TrialStage";
import { refusalText } from "./Wizard";

const dateText = (iso: string | null) => {
  const at = iso ? new Date(iso) : null;
  return at && !Number.isNaN(at.getTime()) ? at.toLocaleString("es-MX") : "Nunca";
};

type LatestRun =
  { type: "done"; text: string; ms: number; ok: boolean } | { type: "failed"; message: string };

export interface SummaryTabProps {
  agent: ClassicAgent;
  api: ClassicAgentsApi;
  runsApi: RunsApi;
  speech: Speech;
  /** Bumped by the header's "Ejecutar": the summary runs the agent with its input. */
  runToken: number;
  onRan(): void;
}

/** The screen's speech: one queue, quiet in the box's silent mode and under the voice mute. */
export interface Speech {
  speak(text: string): void;
  stop(): void;
}

export function SummaryTab({ agent, api, runsApi, speech, runToken, onRan }: SummaryTabProps) {
  const [input, setInput] = useState("");
  const [running, setRunning] = useState(false);
  const [latest, setLatest] = useState<LatestRun | null>(null);
  const [speaking, setSpeaking] = useState(false);

  const run = () => {
    playSilentSound();
    setRunning(true);
    const started = Date.now();
    api
      .run(agent.id, { input_text: input })
      .then(
        (result) => {
          const ms = Number(result.raw.duration_ms) || Date.now() - started;
          const ok = SUCCESS_STATUSES.has(result.status);
          setLatest({ type: "done", text: result.output, ms, ok });
          // A voice agent says its answer once by itself.
          if (ok && agent.output_channel === "voice" && result.output) speech.speak(result.output);
        },
        (error: unknown) =>
          setLatest({ type: "failed", message: refusalText(error, "No se pudo ejecutar.") }),
      )
      .finally(() => {
        setRunning(false);
        onRan();
      });
  };
  const runRef = useRef(run);
  runRef.current = run;
  useEffect(() => {
    if (runToken > 0) runRef.current();
  }, [runToken]);

  return (
    <div className="space-y-4 text-sm">
      <dl className="grid grid-cols-3 gap-3">
        {[
          ["Ejecuciones", String(agent.run_count)],
          ["Errores", String(agent.error_count)],
          ["Última vez", dateText(agent.last_run_at)],
        ].map(([label, value]) => (
          <div key={label} className="rounded-xl border p-3">
            <dt className="text-xs opacity-70">{label}</dt>
            <dd className="font-semibold">{value}</dd>
          </div>
        ))}
      </dl>
      <UsageToday agentId={agent.id} api={runsApi} />
      {agent.spec && <MetricsTable agentId={agent.id} api={runsApi} />}
      <div className="space-y-2 rounded-xl border p-3">
        <p className="font-medium">Ejecutar ahora</p>
        <div className="flex gap-2">
          <input
            aria-label="Entrada del agente"
            className="flex-1 rounded-lg border bg-transparent px-3 py-2"
            placeholder="Entrada opcional para el agente..."
            value={input}
            onChange={(e) => setInput(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter" && !running) run();
            }}
          />
          <button
            type="button"
            className="rounded-lg bg-cyan-700 px-3 py-2 text-white disabled:opacity-50"
            disabled={running || !agent.is_enabled}
            onClick={run}
          >
            {running ? "Ejecutando..." : "Ejecutar ahora"}
          </button>
        </div>
        {latest?.type === "done" && (
          <div role="region" aria-label="Última ejecución" className="space-y-1">
            <p className="text-xs opacity-70">
              {latest.ok ? `Completado en ${traceDuration(latest.ms)}` : "Error al ejecutar"}
            </p>
            <pre className="whitespace-pre-wrap rounded-lg bg-black/5 p-2">{latest.text}</pre>
            {latest.text && (
              <button
                type="button"
                className="rounded-lg border px-2 py-1 text-xs"
                onClick={() => {
                  if (speaking) speech.stop();
                  else speech.speak(latest.text);
                  setSpeaking(!speaking);
                }}
              >
                {speaking ? "Detener" : "Escuchar"}
              </button>
            )}
          </div>
        )}
        {latest?.type === "failed" && (
          <div role="alert" className="text-vel-danger">
            <p className="font-medium">Error al ejecutar</p>
            <p>{latest.message}</p>
          </div>
        )}
      </div>
      {agent.last_error && (
        <div className="rounded-xl border border-red-500/40 p-3">
          <p className="font-medium text-vel-danger">Último error</p>
          <p className="whitespace-pre-wrap">{agent.last_error}</p>
        </div>
      )}
      <TriggerSettings agent={agent} />
    </div>
  );
}

function TriggerSettings({ agent }: { agent: ClassicAgent }) {
  const rows: [string, string][] = [["Tipo", triggerName(agent.trigger_type)]];
  if (agent.trigger_type === "scheduled" && agent.cron_expression)
    rows.push(["Cron", agent.cron_expression]);
  if (agent.trigger_type === "continuous" && agent.interval_minutes !== null)
    rows.push(["Intervalo", `Cada ${agent.interval_minutes} minutos`]);
  if (agent.trigger_type === "event") {
    if (agent.event_source) rows.push(["Origen", sourceLabel(agent.event_source)]);
    if (agent.event_topic) rows.push(["Topic", agent.event_topic]);
    rows.push(
      ...eventConfigRows(
        Object.fromEntries(Object.entries(agent.event_config).filter(([key]) => key !== "topic")),
      ),
    );
  }
  return (
    <div className="rounded-xl border p-3">
      <p className="mb-2 font-medium">Configuración del disparador</p>
      <dl className="grid grid-cols-[10rem_1fr] gap-1">
        {rows.map(([label, value]) => (
          <div key={label} className="contents">
            <dt className="opacity-70">{label}</dt>
            <dd className="break-all">{value}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}

export function ConfigurationTab({ agent, api }: { agent: ClassicAgent; api: ClassicAgentsApi }) {
  const tools = useAgentTools(api);
  const block = "space-y-1 rounded-xl border p-3";
  return (
    <div className="grid gap-3 text-sm md:grid-cols-2">
      <div className={block}>
        <p className="font-medium">Modelo y parámetros</p>
        <p>Modelo: {agent.model === "default" ? "Por defecto del sistema" : agent.model}</p>
        <p>Temperatura: {agent.temperature.toFixed(1)}</p>
        <p>Tokens máx.: {agent.max_tokens}</p>
        <p>Think: {agent.think ? "Sí" : "No"}</p>
      </div>
      <div className={block}>
        <p className="font-medium">Herramientas ({agent.tools_enabled.length})</p>
        {agent.tools_enabled.length === 0 ? (
          <p className="opacity-70">Sin herramientas habilitadas.</p>
        ) : (
          <ul className="flex flex-wrap gap-1">
            {agent.tools_enabled.map((name) => (
              <li key={name} className="rounded bg-black/5 px-2 py-0.5 text-xs">
                {tools[name]?.label || name}
              </li>
            ))}
          </ul>
        )}
      </div>
      <div className={`${block} md:col-span-2`}>
        <p className="font-medium">Sistema prompt</p>
        <pre className="whitespace-pre-wrap text-xs">
          {agent.system_prompt || "(sin instrucciones)"}
        </pre>
      </div>
      <div className={`${block} md:col-span-2`}>
        <p className="font-medium">Metadatos</p>
        <p title={agent.id}>ID: {shortId(agent.id)}</p>
        <p>Creado: {dateText(agent.created_at)}</p>
        <p>Actualizado: {dateText(agent.updated_at)}</p>
      </div>
    </div>
  );
}
