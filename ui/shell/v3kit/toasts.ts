import type { V3Tone } from "./types";

export interface V3Toast {
  id: number;
  t: string;
  cls?: V3Tone;
  deshacer?: () => unknown;
}

export const TOAST_MS = 4_000;
/** Longer, so there is time to reach "Deshacer". */
export const UNDO_TOAST_MS = 8_000;

export const toastLifetime = (toast: V3Toast) => (toast.deshacer ? UNDO_TOAST_MS : TOAST_MS);

/** The queue without one toast; the same array when it was not there, so React keeps its state. */
export function withoutToast(queue: V3Toast[], id: number): V3Toast[] {
  return queue.some((toast) => toast.id === id) ? queue.filter((toast) => toast.id !== id) : queue;
}
