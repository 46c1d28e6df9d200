import { useEffect, useId, useRef, useState } from "react";
import { useModalFocus } from "../../shell/focus";
import { commandKey } from "../agent/permissions";
import {
  alwaysToggleText,
  cardFooter,
  cardHeader,
  cardOrigin,
  cardSubject,
  cardWarning,
  secondsLeft,
  timeFraction,
} from "./confirmTexts";
import { useConfirmRequest, type ConfirmAnswer, type ShownQuestion } from "./useConfirmRequest";

export const COUNTDOWN_TICK_MS = 250;

export interface ConfirmCardProps {
  /** The assistant's name, as the card's header says who asks. */
  agente: string;
}

/** The v3 design's question before the agent acts on this computer; it asks for up to 30 s. */
export function ConfirmCard({ agente }: ConfirmCardProps) {
  const { shown, answer } = useConfirmRequest(true);
  if (!shown) return null;
  // Each question gets a fresh card: the toggle of an earlier one never carries over. The card it
  // replaces gives the focus back before it goes, so the new one returns it to the same place.
  return <CardBody key={shown.seq} question={shown} agente={agente} answer={answer} />;
}

interface CardBodyProps {
  question: ShownQuestion;
  agente: string;
  answer(value: ConfirmAnswer): void;
}

function CardBody({ question, agente, answer }: CardBodyProps) {
  const { command, context } = question;
  const [always, setAlways] = useState(false);
  const [now, setNow] = useState(() => Date.now());
  const titleId = useId();
  const no = useRef<HTMLButtonElement>(null);
  const reply = useRef(answer);
  reply.current = answer;
  const card = useRef<HTMLDivElement>(null);
  useModalFocus(card, { onClose: () => reply.current(false), initial: no });

  useEffect(() => {
    const tick = setInterval(() => setNow(Date.now()), COUNTDOWN_TICK_MS);
    return () => clearInterval(tick);
  }, []);

  const subject = cardSubject(command);
  const origin = cardOrigin(command);
  const warning = cardWarning(command, agente);
  const toggle = alwaysToggleText(command);
  const hasKey = commandKey(command) !== null;
  const fraction = timeFraction(context.expiresAt, now);
  const allow = () => reply.current(always && hasKey ? "always" : true);

  return (
    <div className="cf-confirm-backdrop">
      <div
        ref={card}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className="cf-confirm"
      >
        <h2 id={titleId} className="cf-confirm-t fd">
          {cardHeader(command, agente)}
        </h2>
        <div className="mb-3 min-w-0">
          <div className="text-lg font-semibold [overflow-wrap:anywhere]">{subject.main}</div>
          {subject.below !== null && (
            <div className="text-xs [overflow-wrap:anywhere]" style={{ color: "var(--tx3)" }}>
              {subject.below}
            </div>
          )}
        </div>
        {origin && (
          <p className="mb-2 text-sm [overflow-wrap:anywhere]" style={{ color: "var(--tx2)" }}>
            {origin.label}
            {origin.said !== null && ` «${origin.said}»`}
          </p>
        )}
        {warning && (
          <p className="mb-2 text-sm" style={{ color: "var(--mal-tx)" }}>
            {warning}
          </p>
        )}
        {toggle && (
          <button
            type="button"
            role="switch"
            aria-checked={always}
            className={always ? "cf-btn mb-3 on" : "cf-btn mb-3"}
            onClick={() => setAlways((on) => !on)}
          >
            {toggle}
          </button>
        )}
        <p className="mb-1 text-xs" style={{ color: "var(--tx3)" }}>
          {cardFooter(command, secondsLeft(context.expiresAt, now))}
        </p>
        <div
          role="progressbar"
          aria-label="Tiempo para contestar"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(fraction * 100)}
          className="mb-4 h-1 overflow-hidden rounded"
          style={{ background: "rgba(var(--tinta), 0.1)" }}
        >
          <div
            className="h-full"
            style={{ width: `${fraction * 100}%`, background: "var(--ac1)" }}
          />
        </div>
        <div className="cf-confirm-actions">
          <button ref={no} type="button" className="cf-btn" onClick={() => reply.current(false)}>
            No
          </button>
          <button type="button" className="cf-btn primary" onClick={allow}>
            {always ? "Permitir siempre" : "Permitir"}
          </button>
        </div>
      </div>
    </div>
  );
}
