import { useEffect, useId, useRef, type ReactNode } from "react";
import { keepTabInside } from "../../shell/dialogs";

export interface ThisComputerDialogProps {
  onClose(): void;
  /** The desktop settings shown inside. */
  children?: ReactNode;
}

/** The v3 shell's "Esta computadora": a modal over the app, closed by "Cerrar" or Escape. */
export function ThisComputerDialog({ onClose, children }: ThisComputerDialogProps) {
  const titleId = useId();
  const closeButton = useRef<HTMLButtonElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    closeButton.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close.current();
    };
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("keydown", onKey);
      before?.focus?.();
    };
  }, []);

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center p-6"
      style={{ background: "var(--tapa)" }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        onKeyDown={keepTabInside}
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
