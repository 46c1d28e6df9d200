// The v3 kiosk page's question before a desktop action the box asks for over the kiosk channel.
// Without a session nothing is remembered: every action is asked, one at a time, for up to 30 s,
// and anything but "Permitir" (Escape, the time running out, the agent giving up) refuses.
import { useCallback, useEffect, useId, useRef, useState } from "react";
import { CONFIRM_TIMEOUT_MS, type ActionCommand, type ConfirmHandler } from "../../desktop";
import { useModalFocus } from "../focus";
import { confirmSubject, linkWarning, NO_SESSION_NOTE, timeLeftFraction } from "./v3KioskRules";

export const CONFIRM_TICK_MS = 250;

/** Where a dialog takes the agent's questions; the page agent's by default. */
export type SetConfirmHandler = (handler: ConfirmHandler | null) => void;

interface Question {
  command: ActionCommand;
  expiresAt: number;
  answer(value: boolean): void;
}

/** Takes the agent's questions while mounted; gives the one on show, or null. */
export function useKioskConfirm(setHandler: SetConfirmHandler): Question | null {
  const [shown, setShown] = useState<Question | null>(null);
  const current = useRef<Question | null>(null);

  useEffect(() => {
    const handler: ConfirmHandler = (command, { expiresAt, signal }) =>
      new Promise<boolean>((resolve) => {
        // The agent asks one thing at a time; a second question is refused, never queued.
        if (current.current || signal.aborted) {
          resolve(false);
          return;
        }
        const close = (value: boolean) => {
          if (current.current !== question) return;
          current.current = null;
          setShown(null);
          signal.removeEventListener("abort", onAbort);
          resolve(value);
        };
        const onAbort = () => close(false);
        const question: Question = { command, expiresAt, answer: close };
        signal.addEventListener("abort", onAbort);
        current.current = question;
        setShown(question);
      });
    setHandler(handler);
    return () => {
      setHandler(null);
      current.current?.answer(false);
    };
  }, [setHandler]);

  return shown;
}

export interface KioskConfirmDialogProps {
  question: Question;
  agentName: string;
  now?: () => number;
}

export function KioskConfirmDialog({
  question,
  agentName,
  now = Date.now,
}: KioskConfirmDialogProps) {
  const [at, setAt] = useState(now);
  const titleId = useId();
  const no = useRef<HTMLButtonElement>(null);
  const { command, expiresAt } = question;
  const answer = useRef(question.answer);
  answer.current = question.answer;
  const refuse = useCallback(() => answer.current(false), []);
  const dialog = useRef<HTMLDivElement>(null);
  useModalFocus(dialog, { onClose: refuse, initial: no });

  useEffect(() => {
    const tick = window.setInterval(() => setAt(now()), CONFIRM_TICK_MS);
    return () => window.clearInterval(tick);
  }, [now]);

  const fraction = timeLeftFraction(expiresAt, at, CONFIRM_TIMEOUT_MS);
  useEffect(() => {
    if (fraction <= 0) refuse();
  }, [fraction, refuse]);

  const subject = confirmSubject(command);
  return (
    <div className="cf-confirm-backdrop">
      <div
        ref={dialog}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className="cf-confirm"
      >
        <h2 id={titleId} className="cf-confirm-t fd">
          {agentName} quiere {subject.action}
        </h2>
        <p className="text-lg font-semibold [overflow-wrap:anywhere]">{subject.target}</p>
        <p className="mt-2 text-sm" style={{ color: "var(--tx2)" }}>
          {subject.isLink && linkWarning(agentName)}
          {NO_SESSION_NOTE}
        </p>
        <div
          role="progressbar"
          aria-label="Tiempo para decidir"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(fraction * 100)}
          className="mt-4 h-1 overflow-hidden rounded-full bg-[rgba(var(--velo),0.12)]"
        >
          <div
            className="h-full rounded-full bg-[color:var(--tx1)] transition-[width] duration-200 ease-linear"
            style={{ width: `${fraction * 100}%` }}
          />
        </div>
        <div className="cf-confirm-actions mt-4">
          <button ref={no} type="button" className="cf-btn" onClick={refuse}>
            No
          </button>
          <button type="button" className="cf-btn primary" onClick={() => answer.current(true)}>
            Permitir
          </button>
        </div>
      </div>
    </div>
  );
}
