import type { V3Option } from "./types";

export type V3ButtonKind = "primary" | "danger" | "text";

export interface V3ButtonProps {
  t: string;
  onClick?: () => void;
  tipo?: V3ButtonKind;
  disabled?: boolean;
}

/** The v3 button in its kind; plain when no kind is given. */
export function V3Button({ t, onClick, tipo, disabled = false }: V3ButtonProps) {
  return (
    <button
      type="button"
      className={tipo ? `cf-btn ${tipo}` : "cf-btn"}
      onClick={onClick}
      disabled={disabled}
    >
      {t}
    </button>
  );
}

export interface V3SwitchProps {
  on: boolean;
  /** The accessible name: what the switch turns on. */
  t: string;
  onClick?: () => void;
  disabled?: boolean;
}

export function V3Switch({ on, t, onClick, disabled = false }: V3SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={t}
      className={on ? "cf-switch on" : "cf-switch"}
      onClick={onClick}
      disabled={disabled}
    >
      <span className="cf-switch-knob" aria-hidden />
    </button>
  );
}

export interface V3SegmentedProps<T extends string> {
  valor: T;
  opciones: readonly V3Option<T>[];
  onChange(value: T): void;
  disabled?: boolean;
}

/** One choice out of a few; choosing the current one again changes nothing. */
export function V3Segmented<T extends string>({
  valor,
  opciones,
  onChange,
  disabled = false,
}: V3SegmentedProps<T>) {
  if (opciones.length === 0) return null;
  return (
    <div className="cf-seg" role="group">
      {opciones.map(([value, label]) => (
        <button
          key={value}
          type="button"
          className={value === valor ? "on" : undefined}
          aria-pressed={value === valor}
          disabled={disabled}
          onClick={() => {
            if (value !== valor) onChange(value);
          }}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

export interface V3ChipsProps<T extends string> {
  sel: readonly T[];
  opciones: readonly V3Option<T>[];
  onToggle(value: T): void;
}

/** Several choices that each turn on and off. */
export function V3Chips<T extends string>({ sel, opciones, onToggle }: V3ChipsProps<T>) {
  if (opciones.length === 0) return null;
  return (
    <div className="cf-chips" role="group">
      {opciones.map(([value, label]) => {
        const chosen = sel.includes(value);
        return (
          <button
            key={value}
            type="button"
            className={chosen ? "rt-chip sel" : "rt-chip"}
            aria-pressed={chosen}
            onClick={() => onToggle(value)}
          >
            {label}
          </button>
        );
      })}
    </div>
  );
}
