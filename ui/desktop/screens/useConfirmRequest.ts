// Puts a dialog in the agent's place for questions while it is mounted, and keeps the one question
// it shows. A newer question takes the place of the shown one.
import { useCallback, useEffect, useRef, useState } from "react";
import { setConfirmHandler } from "../agent/agent";
import type { ActionCommand } from "../agent/catalog";
import type { ConfirmContext } from "../agent/confirm";

export type ConfirmAnswer = boolean | "always";

export interface ShownQuestion {
  command: ActionCommand;
  context: ConfirmContext;
  resolve(answer: ConfirmAnswer): void;
  /** Tells one question from the next, for a dialog that starts afresh with each. */
  seq: number;
}

/**
 * The question on show and how to answer it. With `closeOnTimeout` the question goes away when the
 * agent gives it up; without it, it stays until answered (the answer then changes nothing).
 */
export function useConfirmRequest(closeOnTimeout: boolean) {
  const [shown, setShown] = useState<ShownQuestion | null>(null);
  const current = useRef<ShownQuestion | null>(null);
  const asked = useRef(0);

  const show = useCallback((question: ShownQuestion | null) => {
    current.current = question;
    setShown(question);
  }, []);

  useEffect(() => {
    setConfirmHandler(
      (command, context) =>
        new Promise<ConfirmAnswer>((resolve) => {
          asked.current += 1;
          const question = { command, context, resolve, seq: asked.current };
          show(question);
          if (!closeOnTimeout) return;
          context.signal.addEventListener(
            "abort",
            () => {
              if (current.current === question) show(null);
            },
            { once: true },
          );
        }),
    );
    return () => setConfirmHandler(null);
  }, [closeOnTimeout, show]);

  const answer = useCallback(
    (value: ConfirmAnswer) => {
      const question = current.current;
      if (!question) return;
      show(null);
      question.resolve(value);
    },
    [show],
  );

  return { shown, answer };
}
