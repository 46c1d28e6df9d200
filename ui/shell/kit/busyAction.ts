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
   * by throwing (the hook's `thrownText` of the error). True when it ran and succeeded.
   */
  run(action: Action): Promise<boolean>;
  /** Shows a failure found before the action, as an empty field, or clears it with null. */
  setFailure(text: string | null): void;
}

export interface BusyOptions {
  /**
   * Runs once each action ends, whether it succeeded or not, before the button frees: the reload
   * of what the action may have changed. The latest one given is the one called.
   */
  after?: () => void;
}

/** The error's own message, else `fallback`. */
export const messageOr =
  (fallback: string) =>
  (error: unknown): string =>
    error instanceof Error && error.message ? error.message : fallback;

const ownMessage = messageOr("Error");

export function useBusyAction(
  thrownText: (error: unknown) => string = ownMessage,
  options: BusyOptions = {},
): BusyAction {
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  // A second click lands before React shows the first as busy: the ref answers at once.
  const running = useRef(false);
  const mounted = useRef(true);
  const said = useRef(thrownText);
  said.current = thrownText;
  const after = useRef(options.after);
  after.current = options.after;
  useEffect(() => {
    mounted.current = true;
    return () => void (mounted.current = false);
  }, []);

  const run = useCallback(async (action: Action) => {
    if (running.current) return false;
    running.current = true;
    setBusy(true);
    setFailure(null);
    let text: string | null;
    try {
      try {
        text = (await action()) ?? null;
      } finally {
        after.current?.();
      }
    } catch (error) {
      text = said.current(error);
    }
    running.current = false;
    if (mounted.current) {
      setBusy(false);
      setFailure(text);
    }
    return text === null;
  }, []);

  return { busy, failure, run, setFailure };
}
