import { useEffect, useId, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { useModalFocus } from "../focus";
import { anyFieldEmpty, failureText } from "./confirm";
import { V3Notice } from "./layout";
import type { V3Confirmation, V3Field } from "./types";

export interface V3ConfirmCardProps {
  /** The request to confirm; nothing shows while it is null. */
  p: V3Confirmation | null;
  onCerrar(): void;
  /** The label of the button that backs out ("Cancelar" by default). */
  cancelar?: string;
}

const NO_FIELDS: V3Field[] = [];

/**
 * The card that asks before a dangerous action. Each request gets a fresh card, so the values
 * typed for one (passwords among them) are gone the moment it closes.
 */
export function V3ConfirmCard({ p, onCerrar, cancelar = "Cancelar" }: V3ConfirmCardProps) {
  const ids = useRef(new WeakMap<V3Confirmation, number>());
  const counter = useRef(0);
  if (!p) return null;
  let key = ids.current.get(p);
  if (key === undefined) {
    counter.current += 1;
    key = counter.current;
    ids.current.set(p, key);
  }
  return <ConfirmCardBody key={key} p={p} onCerrar={onCerrar} cancelar={cancelar} />;
}

function ConfirmCardBody({
  p,
  onCerrar,
  cancelar,
}: {
  p: V3Confirmation;
  onCerrar(): void;
  cancelar: string;
}) {
  const campos = p.campos ?? NO_FIELDS;
  const [values, setValues] = useState<Record<string, string>>(() =>
    Object.fromEntries(campos.map((campo) => [campo.k, ""])),
  );
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const titleId = useId();
  const descriptionId = useId();
  const firstInput = useRef<HTMLInputElement>(null);
  const cancel = useRef<HTMLButtonElement>(null);
  // A result that arrives after the card closed must not close whatever shows next.
  const open = useRef(true);
  const close = useRef(onCerrar);
  close.current = onCerrar;
  const card = useRef<HTMLDivElement>(null);
  useModalFocus(card, { onClose: onCerrar, initial: campos.length > 0 ? firstInput : cancel });

  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
    };
  }, []);

  const blocked = running || anyFieldEmpty(campos, values);
  const confirm = async () => {
    if (blocked) return;
    setRunning(true);
    setError(null);
    try {
      await p.go(values);
      if (open.current) close.current();
    } catch (failure) {
      if (!open.current) return;
      setError(failureText(failure));
      // A one-time code is spent by the attempt: the next one starts from an empty field.
      setValues((now) => {
        const next = { ...now };
        for (const campo of campos) if (campo.autocompletar === "one-time-code") next[campo.k] = "";
        return next;
      });
    } finally {
      if (open.current) setRunning(false);
    }
  };
  const onFieldKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    void confirm();
  };
  const onBackdrop = (event: MouseEvent) => {
    if (event.target === event.currentTarget) onCerrar();
  };

  return (
    <div className="cf-confirm-backdrop" data-testid="cf-confirm-backdrop" onClick={onBackdrop}>
      <div
        ref={card}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={p.d ? descriptionId : undefined}
        tabIndex={-1}
        className="cf-confirm"
      >
        <h2 id={titleId} className="cf-confirm-t fd">
          {p.t}
        </h2>
        {p.d && (
          <p id={descriptionId} className="cf-confirm-d">
            {p.d}
          </p>
        )}
        {campos.length > 0 && (
          <div className="cf-confirm-campos">
            {campos.map((campo, at) => (
              <label
                key={campo.k}
                className="cf-confirm-campo"
                style={campo.ancho ? { flex: `0 0 ${campo.ancho}px` } : undefined}
              >
                <span className="cf-confirm-label">{campo.t}</span>
                <input
                  ref={at === 0 ? firstInput : undefined}
                  type={campo.tipo ?? "text"}
                  className={campo.tipo === "password" ? "cf-input" : "cf-input cf-mono"}
                  value={values[campo.k] ?? ""}
                  autoComplete={
                    campo.autocompletar ?? (campo.tipo === "password" ? "current-password" : "off")
                  }
                  spellCheck={false}
                  onChange={(event) => {
                    const value = event.target.value;
                    setValues((now) => ({ ...now, [campo.k]: value }));
                  }}
                  onKeyDown={onFieldKey}
                />
              </label>
            ))}
          </div>
        )}
        {error && (
          <div className="cf-confirm-error" role="alert">
            <V3Notice t={error} tono="mal" />
          </div>
        )}
        <div className="cf-confirm-actions">
          <button ref={cancel} type="button" className="cf-btn" onClick={onCerrar}>
            {cancelar}
          </button>
          <button
            type="button"
            className="cf-btn cf-confirm-go"
            disabled={blocked}
            onClick={() => void confirm()}
          >
            {running ? "Un momento…" : p.verbo}
          </button>
        </div>
      </div>
    </div>
  );
}
