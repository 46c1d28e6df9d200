import { X } from "lucide-react";

/** The small "Cerrar" cross of the notification cards. */
export function CloseButton({ onClose }: { onClose: () => void }) {
  return (
    <button
      type="button"
      aria-label="Cerrar"
      onClick={onClose}
      className="rounded p-1 hover:bg-black/5"
    >
      <X aria-hidden className="h-4 w-4" />
    </button>
  );
}
