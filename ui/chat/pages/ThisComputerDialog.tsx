import { useId, useRef, type ReactNode } from "react";
import { useModalFocus } from "../../shell/focus";

export interface ThisComputerDialogProps {
  onClose(): void;
  /** The desktop settings shown inside. */
  children?: ReactNode;
}

/** The v3 shell's "Esta computadora": a modal over the app, closed by "Cerrar" or Escape. */
export function ThisComputerDialog({ onClose, children }: ThisComputerDialogProps) {
  const titleId = useId();
  const closeButton = useRef<HTMLButtonElement>(null);
  const dialog = useRef<HTMLDivElement>(null);
  useModalFocus(dialog, { onClose, initial: closeButton });

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center p-6"
      style={{ background: "var(--tapa)" }}
    >
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className="flex max-h-full w-full max-w-2xl flex-col rounded-2xl shadow-xl"
        style={{ background: "var(--flota)" }}
      >
        <header className="flex items-center gap-3 px-6 pb-2 pt-5">
          <h2 id={titleId} className="fd flex-1 text-lg">
            Esta computadora
          </h2>
          <button ref={closeButton} type="button" className="cf-btn" onClick={onClose}>
            Cerrar
          </button>
        </header>
        <div className="min-h-0 overflow-y-auto px-6 pb-6">{children}</div>
      </div>
    </div>
  );
}
