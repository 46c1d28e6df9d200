import { useId, type ReactNode } from "react";
import { ModalDialog } from "./ModalDialog";

export type ConfirmIconVariant = "danger" | "warning" | "info" | "success";
export type ConfirmVariant = "danger" | "primary";

export interface ConfirmDialogProps {
  isOpen: boolean;
  onClose(): void;
  onConfirm(): void;
  title: ReactNode;
  message?: ReactNode;
  icon?: ReactNode;
  iconVariant?: ConfirmIconVariant;
  confirmLabel?: string;
  cancelLabel?: string;
  variant?: ConfirmVariant;
  loading?: boolean;
  confirmDisabled?: boolean;
  children?: ReactNode;
}

const ignore = () => undefined;

/** A small centred question with a cancel and a confirm button. */
export function ConfirmDialog({
  isOpen,
  onClose,
  onConfirm,
  title,
  message,
  icon,
  iconVariant = "danger",
  confirmLabel = "Confirmar",
  cancelLabel = "Cancelar",
  variant = "danger",
  loading = false,
  confirmDisabled = false,
  children,
}: ConfirmDialogProps) {
  const titleId = useId();
  // While the action runs both buttons are off, so Escape and the backdrop wait for it as well.
  const close = loading ? ignore : onClose;
  const footer = (
    <>
      <button
        type="button"
        className="vel-modal-btn vel-modal-btn-secondary"
        onClick={close}
        disabled={loading}
      >
        {cancelLabel}
      </button>
      <button
        type="button"
        className={`vel-modal-btn vel-modal-btn-${variant}`}
        onClick={onConfirm}
        disabled={loading || confirmDisabled}
        aria-busy={loading || undefined}
      >
        {loading ? "..." : confirmLabel}
      </button>
    </>
  );
  return (
    <ModalDialog
      isOpen={isOpen}
      onClose={close}
      size="sm"
      footer={footer}
      role="alertdialog"
      labelledBy={titleId}
    >
      <div className="vel-modal-alert">
        {icon && (
          <span className={`vel-modal-alert-icon vel-modal-alert-icon-${iconVariant}`}>{icon}</span>
        )}
        <h2 id={titleId} className="vel-modal-alert-title">
          {title}
        </h2>
        {message && <p className="vel-modal-alert-message">{message}</p>}
        {children}
      </div>
    </ModalDialog>
  );
}
