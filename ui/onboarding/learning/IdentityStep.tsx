// The ritual's IDENTITY step: Gmail connected so the box learns who the user is from the inbox.
import { useEffect, useState, useSyncExternalStore } from "react";
import { IdentityReadingView } from "./IdentityReadingView";
import {
  MailLearning,
  READING_LINE,
  READY_LINE,
  type Glimpse,
  type LearningHooks,
} from "./learning";

export interface IdentityStepProps extends LearningHooks {
  /** The ritual's use case, sent when the session opens. */
  useCase: string;
  accent: string;
  /** The glimpse once the box is ready (empty when it gave none). */
  onGlimpse?(glimpse: Glimpse): void;
  /** The ritual prefetches the step's two lines when the connection starts. */
  onPrefetch?(lines: string[]): void;
  /** The next step of the ritual. */
  onNext(): void;
}

const button = "rounded-full px-5 py-2 font-semibold";

export function IdentityStep({
  useCase,
  accent,
  onGlimpse,
  onPrefetch,
  onNext,
  ...hooks
}: IdentityStepProps) {
  const [mail] = useState(() => new MailLearning(useCase, hooks));
  useEffect(() => () => mail.dispose(), [mail]);
  const state = useSyncExternalStore(mail.subscribe, mail.getState);
  useEffect(() => {
    if (state.phase === "ready") onGlimpse?.(state.glimpse ?? { summary: "", facts: [] });
    // Once per arrival at ready.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the callback is the ritual's
  }, [state.phase]);

  const connect = () => {
    onPrefetch?.([READING_LINE, READY_LINE]);
    void mail.connect();
  };
  const skip = () => {
    mail.skip();
    onNext();
  };
  const primary = { background: accent, color: "#fff" };

  return (
    <section aria-label="Conocerte" className="flex flex-col items-center gap-4 text-center">
      {state.phase === "intro" && (
        <>
          <p>
            Conecto tu Gmail y aprendo quién eres <strong>aquí mismo</strong>. Nada sale de tu
            equipo, y podrás ver y borrar lo que guarde.
          </p>
          <div className="flex gap-3">
            <button type="button" className={button} style={primary} onClick={connect}>
              Conectar Gmail
            </button>
            <button type="button" className={button} onClick={skip}>
              Ahora no
            </button>
          </div>
        </>
      )}
      {(state.phase === "connecting" || state.phase === "reading") && (
        <IdentityReadingView state={state} accent={accent} onSkip={skip} />
      )}
      {state.phase === "ready" && (
        <>
          <p>Listo. Ya te estoy conociendo — al final te muestro lo que descubrí.</p>
          <p className="text-sm opacity-70">
            Tus recuerdos se quedan en tu equipo y podrás borrarlos cuando quieras.
          </p>
          <button type="button" className={button} style={primary} onClick={onNext}>
            Continuar
          </button>
        </>
      )}
      {state.phase === "error" && (
        <>
          <p role="alert">No se pudo conectar. Puedes reintentar u omitir.</p>
          <div className="flex gap-3">
            <button type="button" className={button} style={primary} onClick={connect}>
              Reintentar
            </button>
            <button type="button" className={button} onClick={skip}>
              Ahora no
            </button>
          </div>
        </>
      )}
    </section>
  );
}
