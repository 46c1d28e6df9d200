// One action at a time behind a button: busy while it runs, its failure kept until the next try.
import { useCallback, useEffect, useRef, useState } from "react";

/** An action fails by resolving with the text to show, or by throwing. */
export type Action = () => Promise<void> | Promise<string | null | undefined>;

export interface BusyAction {
  busy: boolean;
  /** The text of the last failure, until the next run starts or `setFailure` changes it. */
  failure: string | null;
  /**
   * Runs the action unless one is running already. The action fails by resolving with a text or
   * by throwing (its message, or `fallback` when it has none). True when it ran and succeeded.
   */
  run(action: Action): Promise<boolean>;
  /** Shows a failure found before the action, as an empty field, or clears it with null. */
  setFailure(text: string | null): void;
}

export function useBusyAction(fallback = "Error"): BusyAction {
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  // A second click lands before React shows the first as busy: the ref answers at once.
  const running = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => void (mounted.current = false);
  }, []);

  const run = useCallback(
    async (action: Action) => {
      if (running.current) return false;
      running.current = true;
      setBusy(true);
      setFailure(null);
      let text: string | null;
      try {
        text = (await action()) ?? null;
      } catch (error) {
        text = error instanceof Error && error.message ? error.message : fallback;
      }
      running.current = false;
      if (mounted.current) {
        setBusy(false);
        setFailure(text);
      }
      return text === null;
    },
    [fallback],
  );

  return { busy, failure, run, setFailure };
}
