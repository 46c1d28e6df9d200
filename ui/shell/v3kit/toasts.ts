import type { V3Tone } from "./types";

export interface V3Toast {
  id: number;
  t: string;
  cls?: V3Tone;
  deshacer?: () => unknown;
  /** A button of another name ("Ver"), run once like "Deshacer". */
  accion?: V3ToastAction;
}

export interface V3ToastAction {
  etiqueta: string;
  hacer: () => unknown;
}

export const TOAST_MS = 4_000;
/** Longer, so there is time to reach the toast's button. */
export const UNDO_TOAST_MS = 8_000;

/** The toast's one button: "Deshacer" when it undoes, else its own action. */
export function toastButton(toast: V3Toast): V3ToastAction | null {
  if (toast.deshacer) return { etiqueta: "Deshacer", hacer: toast.deshacer };
  return toast.accion ?? null;
}

export const toastLifetime = (toast: V3Toast, plain = TOAST_MS) =>
  toastButton(toast) ? UNDO_TOAST_MS : plain;

/** The queue without one toast; the same array when it was not there, so React keeps its state. */
export function withoutToast(queue: V3Toast[], id: number): V3Toast[] {
  return queue.some((toast) => toast.id === id) ? queue.filter((toast) => toast.id !== id) : queue;
}
