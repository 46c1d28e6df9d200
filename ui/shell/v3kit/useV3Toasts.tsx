import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { V3Notice } from "./layout";
import {
  TOAST_MS,
  toastButton,
  toastLifetime,
  withoutToast,
  type V3Toast,
  type V3ToastAction,
} from "./toasts";
import type { V3Tone } from "./types";

export interface V3ToastOptions {
  cls?: V3Tone;
  /** Offers "Deshacer", which runs this once. */
  deshacer?: () => unknown;
  /** Offers a button of another name, run once; "Deshacer" wins when both are given. */
  accion?: V3ToastAction;
}

export interface V3ToastsPlacement {
  /** Distance from the bottom of the window, in pixels. */
  abajo?: number;
  /** How long a toast without a button stays, in milliseconds (`TOAST_MS` by default). */
  duracion?: number;
}

export interface V3Toasts {
  avisa(text: string, options?: V3ToastOptions): void;
  /** The element to place once in the page; it shows the first toast of the queue. */
  vista: ReactNode;
}

export const TOAST_BOTTOM_PX = 26;

/** Short notices shown one at a time, centred near the bottom: 4 s, or 8 s with a button. */
export function useV3Toasts({
  abajo = TOAST_BOTTOM_PX,
  duracion = TOAST_MS,
}: V3ToastsPlacement = {}): V3Toasts {
  const [queue, setQueue] = useState<V3Toast[]>([]);
  const nextId = useRef(1);
  const undone = useRef(new Set<number>());

  const avisa = useCallback((text: string, options: V3ToastOptions = {}) => {
    const toast: V3Toast = { id: nextId.current, t: text, ...options };
    nextId.current += 1;
    setQueue((now) => [...now, toast]);
  }, []);

  const head = queue[0];
  useEffect(() => {
    if (!head) return undefined;
    const timer = window.setTimeout(
      () => setQueue((now) => withoutToast(now, head.id)),
      toastLifetime(head, duracion),
    );
    return () => window.clearTimeout(timer);
  }, [head, duracion]);

  const press = (toast: V3Toast) => {
    if (undone.current.has(toast.id)) return;
    undone.current.add(toast.id);
    setQueue((now) => withoutToast(now, toast.id));
    toastButton(toast)?.hacer();
  };
  const button = head ? toastButton(head) : null;

  const vista = (
    <div className="cf-toasts" aria-live="polite" style={{ bottom: abajo }}>
      {head && (
        <div key={head.id} className="cf-toast" role="status">
          <V3Notice t={head.t} tono={head.cls} />
          {button && (
            <button type="button" className="cf-toast-undo" onClick={() => press(head)}>
              {button.etiqueta}
            </button>
          )}
        </div>
      )}
    </div>
  );
  return { avisa, vista };
}
