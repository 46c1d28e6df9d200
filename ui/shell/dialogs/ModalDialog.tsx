import { X } from "lucide-react";
import { useId, useRef, type MouseEvent, type ReactNode } from "react";
import { useModalFocus } from "../focus";
import { BodyPortal } from "./BodyPortal";

export type ModalSize = "sm" | "md" | "lg" | "xl";

export interface ModalDialogProps {
  isOpen: boolean;
  onClose(): void;
  title?: ReactNode;
  subtitle?: ReactNode;
  icon?: ReactNode;
  footer?: ReactNode;
  size?: ModalSize;
  closeOnBackdrop?: boolean;
  children?: ReactNode;
  /** For a dialog without a header: the id of the element that names it. */
  labelledBy?: string;
  /** "alertdialog" for a question that interrupts the user. */
  role?: "dialog" | "alertdialog";
}

/**
 * The classic design's modal dialog: in the body only while open, closed by Escape or the
 * backdrop; it starts on its first field, or on itself when it has none.
 */
export function ModalDialog({
  isOpen,
  onClose,
  title,
  subtitle,
  icon,
  footer,
  size = "md",
  closeOnBackdrop = true,
  children,
  labelledBy,
  role = "dialog",
}: ModalDialogProps) {
  const titleId = useId();
  const dialog = useRef<HTMLDivElement>(null);
  // A press that starts inside and ends on the backdrop (selecting text) must not close.
  const pressedOnBackdrop = useRef(false);
  useModalFocus(dialog, { open: isOpen, onClose, initial: "field" });

  if (!isOpen) return null;
  const onBackdropDown = (event: MouseEvent) => {
    pressedOnBackdrop.current = event.target === event.currentTarget;
  };
  const onBackdropClick = (event: MouseEvent) => {
    const fromBackdrop = pressedOnBackdrop.current && event.target === event.currentTarget;
    pressedOnBackdrop.current = false;
    if (fromBackdrop && closeOnBackdrop) onClose();
  };
  const hasTitle = title !== undefined && title !== null && title !== "";
  return (
    <BodyPortal>
      <div
        className="vel-modal-backdrop"
        data-testid="vel-modal-backdrop"
        onMouseDown={onBackdropDown}
        onClick={onBackdropClick}
      >
        <div
          ref={dialog}
          role={role}
          aria-modal="true"
          aria-labelledby={hasTitle ? titleId : labelledBy}
          tabIndex={-1}
          className={`vel-modal vel-modal-${size}`}
        >
          {hasTitle && (
            <header className="vel-modal-header">
              {icon && <span className="vel-modal-icon">{icon}</span>}
              <div className="vel-modal-heading">
                <h2 id={titleId} className="vel-modal-title">
                  {title}
                </h2>
                {subtitle && <p className="vel-modal-subtitle">{subtitle}</p>}
              </div>
              <button
                type="button"
                className="vel-modal-close"
                aria-label="Cerrar"
                title="Cerrar"
                onClick={onClose}
              >
                <X aria-hidden size={18} />
              </button>
            </header>
          )}
          <div className="vel-modal-body">{children}</div>
          {footer && <footer className="vel-modal-footer">{footer}</footer>}
        </div>
      </div>
    </BodyPortal>
  );
}
