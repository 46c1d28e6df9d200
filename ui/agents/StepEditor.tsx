// The fields of one step. The typed text stays per field (with its error in place of the help)
// until another step is chosen; the parent re-keys this component by step id for that.
import { Trash2 } from "lucide-react";
import { useState, type ReactNode } from "react";
import { applyStepField, stepFields, type StepField } from "./fields";
import type { NodeType } from "./kinds";
import type { AgentSpec, SpecStep } from "./spec";

export interface StepEditorProps {
  spec: AgentSpec;
  step: SpecStep;
  type: NodeType | undefined;
  onChange(spec: AgentSpec): void;
  onRemove(): void;
  /** Shown under the fields of an "llm." step: the prompt suggestions of the runs. */
  promptSlot?: ReactNode;
}

const fieldId = (step: string, field: StepField) => `paso-${step}-${field.group}-${field.key}`;

export function StepEditor({ spec, step, type, onChange, onRemove, promptSlot }: StepEditorProps) {
  const [typed, setTyped] = useState<Record<string, string>>({});
  const [errors, setErrors] = useState<Record<string, string>>({});
  const fields = stepFields(step, type);

  function edit(field: StepField, text: string) {
    const key = `${field.group}.${field.key}`;
    setTyped((all) => ({ ...all, [key]: text }));
    const result = applyStepField(spec, step.id, field, text);
    if (result.type === "error") {
      setErrors((all) => ({ ...all, [key]: result.error }));
      return;
    }
    setErrors((all) => ({ ...all, [key]: "" }));
    onChange(result.spec);
  }

  return (
    <section aria-label={`Paso ${step.id}`} className="space-y-3">
      <header>
        <h3 className="font-semibold">{step.id}</h3>
        <p className="text-xs opacity-70">{step.node}</p>
      </header>
      {fields.length === 0 && <p className="text-sm">Este paso no necesita configuración.</p>}
      {fields.map((field) => {
        const key = `${field.group}.${field.key}`;
        const id = fieldId(step.id, field);
        const value = typed[key] ?? field.value;
        const error = errors[key];
        const common = {
          id,
          value,
          className: "w-full rounded border px-2 py-1 text-sm bg-transparent",
          "aria-invalid": error ? true : undefined,
        };
        let control: ReactNode;
        if (field.control === "bool")
          control = (
            <select {...common} onChange={(e) => edit(field, e.target.value)}>
              <option value="true">sí</option>
              <option value="false">no</option>
            </select>
          );
        else if (field.control === "json" || field.control === "textarea")
          control = (
            <textarea
              {...common}
              rows={field.control === "json" ? 4 : 5}
              spellCheck={field.control !== "json"}
              onChange={(e) => edit(field, e.target.value)}
            />
          );
        else
          control = (
            <input
              {...common}
              type="text"
              inputMode={field.control === "number" ? "decimal" : undefined}
              onChange={(e) => edit(field, e.target.value)}
            />
          );
        return (
          <div key={key}>
            <label htmlFor={id} className="block text-xs font-medium">
              {field.label}
              {field.required && " *"}
            </label>
            {control}
            {error ? (
              <p role="alert" className="text-xs text-vel-danger">
                {error}
              </p>
            ) : (
              field.help && <p className="text-xs opacity-70">{field.help}</p>
            )}
          </div>
        );
      })}
      {step.node.startsWith("llm.") && promptSlot}
      <button type="button" onClick={onRemove} className="text-sm text-vel-danger">
        <Trash2 size={14} aria-hidden className="inline" /> Quitar este paso
      </button>
    </section>
  );
}
