// The pieces every section form of "Mi Negocio" is built from: the page's tools, the button that
// saves a section, a labelled field and the rows a section edits as a list.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { fieldClass, primaryButton, quietButton } from "../../classic/parts";
import type { FlowTimers } from "../../linkFlow";
import type { Call } from "../businessApi";
import type { BusinessConfig } from "../model";

const SAVED_MS = 2_500;

export interface PageTools {
  call: Call;
  timers: FlowTimers;
  /** Sends one section; true when the box took it. */
  save(payload: object): Promise<boolean>;
  fail(text: string): void;
}

export interface FormProps {
  config: BusinessConfig;
  tools: PageTools;
}

/** "Guardar", which reads "Guardado" for a moment once the box took the section. */
export function SaveButton({
  tools,
  payload,
  disabled = false,
}: {
  tools: PageTools;
  payload: () => object;
  disabled?: boolean;
}) {
  const [state, setState] = useState<"idle" | "saving" | "saved">("idle");
  const timer = useRef<unknown>(null);
  useEffect(
    () => () => {
      if (timer.current !== null) tools.timers.clearTimeout(timer.current);
    },
    [tools.timers],
  );
  const save = async () => {
    setState("saving");
    const took = await tools.save(payload());
    setState(took ? "saved" : "idle");
    if (took) {
      if (timer.current !== null) tools.timers.clearTimeout(timer.current);
      timer.current = tools.timers.setTimeout(() => setState("idle"), SAVED_MS);
    }
  };
  return (
    <button
      type="button"
      className={`${primaryButton} self-start`}
      disabled={disabled || state === "saving"}
      onClick={() => void save()}
    >
      {state === "saved" ? "Guardado" : "Guardar"}
    </button>
  );
}

export function Field({
  label,
  value,
  onChange,
  multiline = false,
  type = "text",
}: {
  label: string;
  value: string;
  onChange(value: string): void;
  multiline?: boolean;
  type?: string;
}) {
  return (
    <label className="flex flex-col gap-1 text-sm">
      {label}
      {multiline ? (
        <textarea
          className={fieldClass}
          rows={3}
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
      ) : (
        <input
          className={fieldClass}
          type={type}
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
      )}
    </label>
  );
}

/** Rows a section edits as a list, with "Agregar …" and a cross on each. */
export function Rows<T>({
  rows,
  onChange,
  blank,
  add,
  render,
}: {
  rows: T[];
  onChange(rows: T[]): void;
  blank: () => T;
  add: string;
  render(row: T, set: (row: T) => void, index: number): ReactNode;
}) {
  return (
    <>
      <ul className="flex flex-col gap-2">
        {rows.map((row, i) => (
          <li key={i} className="flex items-start gap-2">
            <div className="flex flex-1 flex-wrap gap-2">
              {render(row, (next) => onChange(rows.map((r, j) => (j === i ? next : r))), i)}
            </div>
            <button
              type="button"
              aria-label="Quitar"
              className={quietButton}
              onClick={() => onChange(rows.filter((_, j) => j !== i))}
            >
              ✕
            </button>
          </li>
        ))}
      </ul>
      <button
        type="button"
        className={`${quietButton} self-start`}
        onClick={() => onChange([...rows, blank()])}
      >
        {add}
      </button>
    </>
  );
}

export const cell = (
  label: string,
  value: string,
  onChange: (v: string) => void,
  width = "flex-1",
): ReactNode => (
  <input
    aria-label={label}
    placeholder={label}
    className={`${fieldClass} ${width}`}
    value={value}
    onChange={(e) => onChange(e.target.value)}
  />
);
