// The classic files page's one notice at a time: 2.5 s (2.8 s in the storage section), 8 s with an
// undo button.
import { useCallback, useEffect, useState } from "react";

export const CLASSIC_TOAST_MS = 2500;
export const STORAGE_TOAST_MS = 2800;
export const UNDO_MS = 8000;

interface Toast {
  id: number;
  text: string;
  ms: number;
  undo?: () => void;
}

export interface ClassicToast {
  show(text: string, options?: { undo?: () => void; ms?: number }): void;
  view: JSX.Element | null;
}

let nextId = 1;

export function useClassicToast(): ClassicToast {
  const [toast, setToast] = useState<Toast | null>(null);
  useEffect(() => {
    if (!toast) return undefined;
    const timer = window.setTimeout(() => setToast(null), toast.ms);
    return () => window.clearTimeout(timer);
  }, [toast]);
  const show = useCallback((text: string, options: { undo?: () => void; ms?: number } = {}) => {
    setToast({
      id: nextId++,
      text,
      undo: options.undo,
      ms: options.undo ? UNDO_MS : (options.ms ?? CLASSIC_TOAST_MS),
    });
  }, []);
  const view = toast ? (
    <div
      key={toast.id}
      role="status"
      className="fixed bottom-6 left-1/2 z-50 flex -translate-x-1/2 items-center gap-3 rounded-vel-md bg-vel-surface-3 px-4 py-2 text-sm text-vel-text-primary shadow-vel-md"
    >
      <span>{toast.text}</span>
      {toast.undo && (
        <button
          type="button"
          className="font-semibold text-vel-blue"
          onClick={() => {
            const undo = toast.undo;
            setToast(null);
            undo?.();
          }}
        >
          Deshacer
        </button>
      )}
    </div>
  ) : null;
  return { show, view };
}
