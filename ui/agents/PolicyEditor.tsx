// The agent's policy: priority, human approval, the approvals' expiry and the time window.
import { useState } from "react";
import { setPolicyValue } from "./edit";
import { readApprovalTimeout } from "./policy";
import type { AgentSpec } from "./spec";

export interface PolicyEditorProps {
  spec: AgentSpec;
  onChange(spec: AgentSpec): void;
}

const PRIORITIES: [string, string][] = [
  ["notify", "notify (normal)"],
  ["batch", "batch (de noche o cuando nadie usa el modelo)"],
  ["interactive", "interactive (solo si el dueño espera la respuesta)"],
];
const APPROVALS: [string, string][] = [
  ["none", "none (solo si hay un paso approval)"],
  ["on_effect", "on_effect (antes de acciones externas)"],
  ["first_run", "first_run (solo la primera vez)"],
  ["always", "always (siempre)"],
];

const text = (value: unknown) =>
  typeof value === "string" || typeof value === "number" ? String(value) : "";
const inputClass = "w-full rounded border px-2 py-1 text-sm bg-transparent";

export function PolicyEditor({ spec, onChange }: PolicyEditorProps) {
  const policy = spec.policy ?? {};
  const [timeout, setTimeoutText] = useState(text(policy.approval_timeout_hours));
  const [timeoutError, setTimeoutError] = useState("");

  function select(key: string, options: [string, string][], label: string, fallback: string) {
    const id = `politica-${key}`;
    return (
      <div>
        <label htmlFor={id} className="block text-xs font-medium">
          {label}
        </label>
        <select
          id={id}
          value={text(policy[key]) || fallback}
          onChange={(e) => onChange(setPolicyValue(spec, key, e.target.value))}
          className={inputClass}
        >
          {options.map(([value, shown]) => (
            <option key={value} value={value}>
              {shown}
            </option>
          ))}
        </select>
      </div>
    );
  }

  function editTimeout(value: string) {
    setTimeoutText(value);
    const read = readApprovalTimeout(value);
    if (read.type === "error") {
      setTimeoutError(read.error);
      return;
    }
    setTimeoutError("");
    onChange(setPolicyValue(spec, "approval_timeout_hours", read.value));
  }

  return (
    <section aria-label="Política del agente" className="space-y-3">
      <h3 className="font-semibold">Política del agente</h3>
      {select("priority", PRIORITIES, "Prioridad en el slot del modelo", "notify")}
      {select("approval", APPROVALS, "Aprobación humana", "none")}
      <div>
        <label htmlFor="politica-timeout" className="block text-xs font-medium">
          Vencimiento de aprobaciones (horas)
        </label>
        <input
          id="politica-timeout"
          type="number"
          step={0.5}
          placeholder="72"
          value={timeout}
          onChange={(e) => editTimeout(e.target.value)}
          className={inputClass}
        />
        {timeoutError ? (
          <p role="alert" className="text-xs text-vel-danger">
            {timeoutError}
          </p>
        ) : (
          <p className="text-xs opacity-70">
            Un run que espera aprobación más de este tiempo se cancela solo (vacío = 72 h).
          </p>
        )}
      </div>
      <div>
        <label htmlFor="politica-ventana" className="block text-xs font-medium">
          Ventana horaria
        </label>
        <input
          id="politica-ventana"
          type="text"
          placeholder="22:00-06:00"
          value={text(policy.window)}
          onChange={(e) => onChange(setPolicyValue(spec, "window", e.target.value))}
          className={inputClass}
        />
        <p className="text-xs opacity-70">
          HH:MM-HH:MM; puede cruzar medianoche. Vacío = a cualquier hora.
        </p>
      </div>
    </section>
  );
}
