// Choosing the output field and the input name of a new edge between two steps.
import { useId, useRef, useState } from "react";
import { useModalFocus } from "../shell/focus";
import { inputsAreClosed, outputsAreClosed, stepInputs, stepOutputs } from "./edit";
import type { NodeType } from "./kinds";
import { FIELD_NAME, INPUT_NAME } from "./refs";
import type { AgentSpec, SpecStep } from "./spec";

export interface ConnectDialogProps {
  spec: AgentSpec;
  from: SpecStep;
  to: SpecStep;
  nodeTypes: readonly NodeType[];
  onConnect(field: string, input: string): void;
  onCancel(): void;
}

function Choice(props: {
  label: string;
  value: string;
  options: string[];
  closed: boolean;
  onChange(value: string): void;
}) {
  const id = useId();
  const listId = `${id}-sugerencias`;
  return (
    <div>
      <label htmlFor={id} className="block text-xs font-medium">
        {props.label}
      </label>
      {props.closed ? (
        <select
          id={id}
          value={props.value}
          onChange={(e) => props.onChange(e.target.value)}
          className="w-full rounded border px-2 py-1 text-sm bg-transparent"
        >
          {props.options.map((option) => (
            <option key={option} value={option}>
              {option}
            </option>
          ))}
        </select>
      ) : (
        <>
          <input
            id={id}
            list={listId}
            value={props.value}
            onChange={(e) => props.onChange(e.target.value)}
            className="w-full rounded border px-2 py-1 text-sm bg-transparent"
          />
          <datalist id={listId}>
            {props.options.map((option) => (
              <option key={option} value={option} />
            ))}
          </datalist>
        </>
      )}
    </div>
  );
}

export function ConnectDialog({
  spec,
  from,
  to,
  nodeTypes,
  onConnect,
  onCancel,
}: ConnectDialogProps) {
  const fromType = nodeTypes.find((t) => t.name === from.node);
  const toType = nodeTypes.find((t) => t.name === to.node);
  const outputs = stepOutputs(from, fromType, spec);
  const inputs = stepInputs(toType);
  const [field, setField] = useState(outputs[0] ?? "");
  const [input, setInput] = useState(inputs[0] ?? "");
  // Only names that keep "$step.field" a reference make an edge; anything else would be a literal.
  const ready = FIELD_NAME.test(field) && INPUT_NAME.test(input);
  // The edge was drawn with the pointer; its two names are typed next, so the focus waits there.
  const panel = useRef<HTMLElement>(null);
  useModalFocus(panel, { onClose: onCancel, initial: "field" });
  return (
    <section
      ref={panel}
      role="dialog"
      aria-label={`Conectar ${from.id} → ${to.id}`}
      tabIndex={-1}
      className="space-y-3"
    >
      <h3 className="font-semibold">{`Conectar ${from.id} → ${to.id}`}</h3>
      <Choice
        label="Campo de salida"
        value={field}
        options={outputs}
        closed={outputsAreClosed(fromType) && outputs.length > 0}
        onChange={setField}
      />
      <Choice
        label="Entrada"
        value={input}
        options={inputs}
        closed={inputsAreClosed(toType) && inputs.length > 0}
        onChange={setInput}
      />
      <div className="flex gap-2">
        <button
          type="button"
          disabled={!ready}
          onClick={() => onConnect(field, input)}
          className="rounded border px-3 py-1 text-sm disabled:opacity-50"
        >
          Conectar
        </button>
        <button type="button" onClick={onCancel} className="rounded px-3 py-1 text-sm">
          Cancelar
        </button>
      </div>
    </section>
  );
}
