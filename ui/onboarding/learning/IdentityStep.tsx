// The ritual's IDENTITY step: Gmail connected so the box learns who the user is from the inbox.
// It takes the ritual's own props; what it found (the glimpse, and the facts to send back at the
// registration) stays with the ritual once the step is left.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { readableInk } from "../../shell/theme";
import type { RitualStepProps } from "../ritual/seam";
import { IdentityReadingView } from "./IdentityReadingView";
import { curateIdentity, MailLearning, READING_LINE, READY_LINE, type Fetcher } from "./learning";

export type IdentityStepProps = Pick<
  RitualStepProps,
  | "useCase"
  | "accent"
  | "speak"
  | "prefetch"
  | "setPreauthId"
  | "setOrbState"
  | "setGlimpse"
  | "setCurate"
  | "onDone"
  | "onSkip"
> & {
  fetcher?: Fetcher;
  /** How the consent page is opened; `openConsent` by default. */
  open?(url: string): boolean;
};

const button = "rounded-full px-5 py-2 font-semibold";

export function IdentityStep(props: IdentityStepProps) {
  const { useCase, accent, fetcher, open, setGlimpse, setCurate, onDone, onSkip } = props;
  // The controller outlives renders; its calls reach the ritual's latest props.
  const ritual = useRef(props);
  ritual.current = props;
  const session = useRef<string | null>(null);
  const [mail] = useState(
    () =>
      new MailLearning(useCase, {
        speak: (text) => ritual.current.speak(text),
        onPreauthId: (id) => {
          session.current = id;
          ritual.current.setPreauthId(id);
        },
        onOrb: (state) => ritual.current.setOrbState(state),
        fetcher,
        open,
      }),
  );
  useEffect(() => () => mail.dispose(), [mail]);
  const state = useSyncExternalStore(mail.subscribe, mail.getState);
  useEffect(() => {
    if (state.phase !== "ready") return;
    const glimpse = state.glimpse ?? { summary: "", facts: [] };
    setGlimpse(glimpse);
    const id = session.current;
    if (id) setCurate((kept) => curateIdentity(id, kept.facts, fetcher).then(() => undefined));
    // Once per arrival at ready.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the callbacks are the ritual's
  }, [state.phase]);

  const connect = () => {
    props.prefetch(READING_LINE);
    props.prefetch(READY_LINE);
    void mail.connect();
  };
  const skip = () => {
    mail.skip();
    setGlimpse(null);
    setCurate(null);
    onSkip();
  };
  const primary = { background: accent, color: readableInk(accent) };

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
          <button type="button" className={button} style={primary} onClick={onDone}>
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
