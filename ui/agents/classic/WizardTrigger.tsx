// The wizard's last two steps: when the agent runs, and what it may use and where its result goes.
import { Copy } from "lucide-react";
import { useState } from "react";
import { isDesktopHost, writeClipboardText } from "../../desktop";
import { effectiveBase } from "../../shell/client";
import type { ToolInfo } from "../kinds";
import {
  CRON_PRESETS,
  EVENT_SOURCES,
  eventSource,
  INTERVAL_PRESETS,
  OUTPUTS,
  TRIGGERS,
  type SourceField,
} from "./choices";
import { cronReading } from "./cron";
import { toolIcon } from "./icons";
import type { TelegramBot } from "./records";
import { toolCountText } from "./rules";
import type { SetForm } from "./Wizard";
import type { WizardForm } from "./wizardForm";

const FIELD = "w-full rounded-lg border bg-transparent px-3 py-2 text-sm";

/** Where the box takes an agent's outside trigger: the box's own address, not the window's. */
export const triggerAddress = (agentId: string | null): string =>
  `${effectiveBase()}/api/v1/agents/${agentId ?? "{id}"}/trigger`;

interface TriggerProps {
  form: WizardForm;
  setForm: SetForm;
  agentId: string | null;
}

export function TriggerStep({ form, setForm, agentId }: TriggerProps) {
  const reading = cronReading(form.cron_expression);
  const source = eventSource(form.event_source);
  return (
    <div className="space-y-4 text-sm">
      <div role="radiogroup" aria-label="Disparador" className="grid gap-2 sm:grid-cols-2">
        {TRIGGERS.map((t) => (
          <button
            key={t.id}
            type="button"
            role="radio"
            aria-checked={form.trigger_type === t.id}
            className={`rounded-xl border p-3 text-left ${form.trigger_type === t.id ? "ring-2 ring-cyan-500" : ""}`}
            onClick={() => setForm({ trigger_type: t.id })}
          >
            <span className="block font-medium">{t.label}</span>
            <span className="block text-xs opacity-70">{t.description}</span>
          </button>
        ))}
      </div>
      {form.trigger_type === "scheduled" && (
        <div className="space-y-2">
          <label className="block space-y-1">
            <span>Expresión Cron</span>
            <input
              className={`${FIELD} font-mono`}
              placeholder="0 8 * * *"
              value={form.cron_expression}
              onChange={(e) => setForm({ cron_expression: e.target.value })}
            />
          </label>
          {form.cron_expression.trim() !== "" && (
            <p className="text-xs">{reading ? `Se ejecutará: ${reading}` : "Expresión inválida"}</p>
          )}
          <div className="flex flex-wrap gap-1">
            {CRON_PRESETS.map((p) => (
              <button
                key={p.cron}
                type="button"
                className="rounded-lg border px-2 py-1 text-xs"
                onClick={() => setForm({ cron_expression: p.cron })}
              >
                {p.label}
              </button>
            ))}
          </div>
        </div>
      )}
      {form.trigger_type === "continuous" && (
        <div className="space-y-2">
          <label className="block space-y-1">
            <span>Intervalo (minutos)</span>
            <input
              type="number"
              className={FIELD}
              min={1}
              max={1440}
              value={form.interval_minutes}
              onChange={(e) =>
                setForm({
                  interval_minutes: Math.min(
                    1440,
                    Math.max(1, Math.round(Number(e.target.value) || 1)),
                  ),
                })
              }
            />
          </label>
          <div className="flex flex-wrap gap-1">
            {INTERVAL_PRESETS.map((n) => (
              <button
                key={n}
                type="button"
                aria-pressed={form.interval_minutes === n}
                className="rounded-lg border px-2 py-1 text-xs"
                onClick={() => setForm({ interval_minutes: n })}
              >
                {n} min
              </button>
            ))}
          </div>
        </div>
      )}
      {form.trigger_type === "event" && (
        <div className="space-y-3">
          <label className="block space-y-1">
            <span>Origen del evento</span>
            <select
              className={FIELD}
              value={form.event_source}
              // Another source's fields mean nothing to this one.
              onChange={(e) => setForm({ event_source: e.target.value, event_config: {} })}
            >
              {EVENT_SOURCES.map((s) => (
                <option key={s.id} value={s.id}>
                  {s.label}
                </option>
              ))}
            </select>
          </label>
          {source && <p className="text-xs opacity-70">{source.example}</p>}
          {source?.fields.map((field) => (
            <EventField
              key={`${source.id}-${field.key}`}
              field={field}
              value={form.event_config[field.key]}
              hint={
                field.key === "endpoint_path"
                  ? `Se genera en: ${triggerAddress(agentId)}`
                  : field.hint
              }
              onChange={(value) =>
                setForm({ event_config: { ...form.event_config, [field.key]: value } })
              }
            />
          ))}
          {source?.id === "webhook" && <TriggerAddress address={triggerAddress(agentId)} />}
        </div>
      )}
    </div>
  );
}

function EventField({
  field,
  value,
  hint,
  onChange,
}: {
  field: SourceField;
  value: string | undefined;
  hint: string | undefined;
  onChange(value: string): void;
}) {
  return (
    <div className="space-y-1">
      <label className="block space-y-1">
        <span>{field.label}</span>
        {field.options ? (
          // Shows the first choice until one is made; only a made choice is stored.
          <select
            className={FIELD}
            value={value ?? field.options[0].value}
            onChange={(e) => onChange(e.target.value)}
          >
            {field.options.map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
          </select>
        ) : (
          <input
            className={FIELD}
            type={field.secret ? "password" : field.type === "number" ? "number" : "text"}
            autoComplete={field.secret ? "new-password" : "off"}
            placeholder={field.placeholder}
            value={value ?? ""}
            onChange={(e) => onChange(e.target.value)}
          />
        )}
      </label>
      {hint && <p className="text-xs opacity-70">{hint}</p>}
    </div>
  );
}

function TriggerAddress({ address }: { address: string }) {
  const [copied, setCopied] = useState(false);
  return (
    <div className="flex items-center gap-2 rounded-lg bg-black/5 p-2 text-xs">
      <code className="flex-1 break-all">{address}</code>
      <button
        type="button"
        className="flex items-center gap-1 rounded border px-2 py-1"
        onClick={() =>
          // Inside the program the host holds the clipboard; a browser has its own.
          void (
            isDesktopHost() ? writeClipboardText(address) : navigator.clipboard.writeText(address)
          )
            .then(() => setCopied(true))
            .catch(() => setCopied(false))
        }
      >
        <Copy size={12} aria-hidden /> {copied ? "Copiado" : "Copiar"}
      </button>
    </div>
  );
}

interface ToolsProps {
  form: WizardForm;
  setForm: SetForm;
  tools: Record<string, ToolInfo>;
  bots: TelegramBot[];
}

export function ToolsStep({ form, setForm, tools, bots }: ToolsProps) {
  const toggle = (name: string) =>
    setForm({
      tools_enabled: form.tools_enabled.includes(name)
        ? form.tools_enabled.filter((t) => t !== name)
        : [...form.tools_enabled, name],
    });
  const setOutput = (key: string, value: string) =>
    setForm({ output_config: { ...form.output_config, [key]: value } });
  return (
    <div className="space-y-4 text-sm">
      <fieldset className="space-y-2">
        <legend className="flex w-full justify-between">
          <span>Herramientas disponibles</span>
          <span className="text-xs opacity-70">{toolCountText(form.tools_enabled.length)}</span>
        </legend>
        <div className="grid gap-2 sm:grid-cols-2">
          {Object.entries(tools).map(([name, tool]) => {
            const Icon = toolIcon(tool.icon);
            return (
              <label key={name} className="flex items-start gap-2 rounded-lg border p-2">
                <input
                  type="checkbox"
                  checked={form.tools_enabled.includes(name)}
                  onChange={() => toggle(name)}
                />
                <Icon size={16} aria-hidden data-icon={tool.icon} />
                <span>
                  <span className="block font-medium">{tool.label || name}</span>
                  <span className="block text-xs opacity-70">{tool.description}</span>
                </span>
              </label>
            );
          })}
        </div>
      </fieldset>
      <fieldset className="space-y-2">
        <legend>Canal de salida</legend>
        <div role="radiogroup" aria-label="Canal de salida" className="grid gap-2 sm:grid-cols-3">
          {OUTPUTS.map((o) => (
            <button
              key={o.id}
              type="button"
              role="radio"
              aria-checked={form.output_channel === o.id}
              className={`rounded-xl border p-2 text-left ${form.output_channel === o.id ? "ring-2 ring-cyan-500" : ""}`}
              onClick={() => setForm({ output_channel: o.id, output_config: {} })}
            >
              <span className="block font-medium">{o.label}</span>
              <span className="block text-xs opacity-70">{o.description}</span>
            </button>
          ))}
        </div>
      </fieldset>
      {form.output_channel === "file" && (
        <label className="block space-y-1">
          <span>Ruta del archivo</span>
          <input
            className={FIELD}
            value={form.output_config.path ?? ""}
            onChange={(e) => setOutput("path", e.target.value)}
          />
        </label>
      )}
      {form.output_channel === "mqtt" && (
        <label className="block space-y-1">
          <span>Topic MQTT de salida</span>
          <input
            className={FIELD}
            value={form.output_config.topic ?? ""}
            onChange={(e) => setOutput("topic", e.target.value)}
          />
        </label>
      )}
      {form.output_channel === "telegram" &&
        (bots.length === 0 ? (
          <p className="text-xs">
            No hay bots registrados. Añade uno en <strong>Integraciones → Telegram</strong>.
          </p>
        ) : (
          <label className="block space-y-1">
            <span>Bot de Telegram</span>
            <select
              className={FIELD}
              value={form.output_config.bot_id ?? ""}
              onChange={(e) => setOutput("bot_id", e.target.value)}
            >
              <option value="">— Bot predeterminado —</option>
              {bots.map((b) => (
                <option key={b.id} value={b.id}>
                  {b.name}
                  {b.username ? ` (@${b.username})` : ""}
                </option>
              ))}
            </select>
          </label>
        ))}
    </div>
  );
}
